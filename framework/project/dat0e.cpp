#include "framework/project/dat0e.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "framework/files/print.h"
#include "framework/input/alfein.h"
#include "framework/input/tabelle.h"
#include "framework/screen/lmknop.h"
#include "framework/screen/lmstat.h"
#include "framework/screen/rdmsk.h"
#include "incl/compos.h"
#include "incl/rdmsk.h"
#include "platform/qwin/shell.h"
#include "platform/win/dospath.h"

namespace {

// The sunken field of the position name in the status line.
constexpr int32_t kNameRow = 25;
constexpr int32_t kNameColumn = 27;
constexpr int32_t kNameCells = 43;
// Label i of mask 301 takes text lines 2i - 1 and 2i of the 24.
constexpr int32_t kMostLabels = RDMSK::kLines / 2;
// The editing field starts this many columns right of the frame's left
// column.
constexpr int32_t kFieldOffset = 3;

bool mask_file_present(std::string_view file) {
    const DosPathResult r = dos_map(file);
    std::error_code ec;
    return r.ok && fs::is_regular_file(r.path, ec);
}

// Reads mask `number` of the file and puts the current mask back
// afterwards; the mask reader's result.
int32_t read_aside(std::string_view file, int32_t number, std::array<Text<80>, 24>* lines) {
    const RDMSK kept = rdmsk_area;
    const int32_t r = rdmsk(Text<12>(file), number);
    if (lines != nullptr) *lines = rdmsk_area.lines;
    rdmsk_area = kept;
    return r;
}

bool mask_read(int32_t r) { return r == rdmsk_ok || r == rdmsk_picture_refused; }

// The labels of mask 301.
void draw_labels() {
    if (!mask_read(rdmsk(Text<12>(kStoreMaskFile), kDescriptionLabelsMask))) return;
    const int32_t count = std::clamp(mskpar(1), 0, kMostLabels);
    int32_t place[3] = {0, 0, 0};  // row, column, length
    for (int32_t i = 1; i <= count; ++i) {
        const Text<80> where = msktxt(2 * i - 1);
        for (int32_t k = 1; k <= 3; ++k) {
            int32_t v = 0;
            Idp13(v, k, RDMSK::kLineLen, where.view());
            if (v != 0) place[k - 1] = v;
        }
        const int32_t row = place[0], col = place[1];
        if (row < 1 || row > 25 || col < 1 || col > RDMSK::kLineLen) continue;
        const int32_t len = std::min(place[2], RDMSK::kLineLen - col + 1);
        Lmtief(row, col, len, msktxt(2 * i).view());
    }
}

}  // namespace

int32_t edit_description(Description& lines) {
    Eas();
    Lmtief(kNameRow, kNameColumn, kNameCells, " " + compos.name.str());
    draw_labels();
    // The table window: the mask's table block draws the frame. Without it
    // there is nothing to edit in (the mask reader has said why): the
    // editor ends as Esc ends it.
    if (!mask_read(rdmsk(Text<12>(kStoreMaskFile), kDescriptionTableMask))) return 3;
    const int32_t column = std::max(0, mskpar(2) + kFieldOffset);

    int32_t line = kDescriptionLines, row = 0, state = 0, key = 0;
    tabelle(0, line, row, state, key);
    for (;;) {
        tabelle(3, line, row, state, key);
        line = std::clamp(line, 1, kDescriptionLines);
        Text<kDescriptionWidth>& text = lines[static_cast<std::size_t>(line - 1)];
        const Text<kDescriptionWidth> above = lines[static_cast<std::size_t>(std::max(line - 1, 1) - 1)];
        Text<kDescriptionWidth> edited;
        int32_t code = 0;
        Alfein(column, std::max(row, 0), kDescriptionWidth, text.view(), above.view(), code, state, edited);
        if (code == 3) {
            key = 3;
            break;
        }
        if (code != 1 && code != 2 && code != 4 && code != 5) text = edited;
        key = code;
        tabelle(key, line, row, state, key);
        if (key != 2 && key != 4 && key != 5) break;
    }
    return key;
}

bool store_mask_lines(std::string_view file, int32_t number, std::array<Text<80>, 24>& lines) {
    if (!mask_file_present(file)) return false;
    return mask_read(read_aside(file, number, &lines));
}

void store_mask_message(std::string_view file, int32_t number, std::string_view fallback) {
    if (mask_file_present(file) && mask_read(read_aside(file, number, nullptr))) return;
    shell().message_box("Fehler", fallback, BoxKind::ok, BoxIcon::error);
}
