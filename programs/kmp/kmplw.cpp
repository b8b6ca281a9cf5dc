/*
 * Finds the drives on offer, lets the user pick one and makes it KMP's drive. Kmplw builds a
 * string of upper-case letters; Kmplwah shows it as a list with an input field and hands back a
 * letter, or a blank for a cancel. Kmpwec joins the two and changes kmp_drive only after the
 * readiness check. List and field share their state through the global mpull, so fill_drive_list
 * has to run before each Fne call.
 */
#include "programs/kmp/kmplw.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <algorithm>
#include <string_view>

#include "framework/input/endc.h"
#include "framework/input/fne.h"
#include "framework/screen/lmknop.h"
#include "framework/screen/lmscreen.h"
#include "framework/screen/rdmsk.h"
#include "incl/mpull.h"
#include "platform/win/dospath.h"
#include "platform/win/fsys.h"
#include "programs/kmp/kmprout.h"
#include "programs/kmp/kmpbox.h"
#include "programs/thermal_screen/klnpom.h"
#include "programs/thermal_screen/rdpull.h"

namespace {

// The first character of line 2 of the file; 0 when there is none.
char second_line_letter(std::string_view dos) {
    fsys::Fd fd;
    if (fsys::open(dos, O_RDONLY, 0, fd) != 0) return 0;
    char buf[512];
    const ssize_t got = ::read(fd.get(), buf, sizeof buf);
    if (got <= 0) return 0;
    const std::string_view s(buf, static_cast<std::size_t>(got));
    const std::size_t nl = s.find('\n');
    if (nl == std::string_view::npos || nl + 1 >= s.size()) return 0;
    return s[nl + 1];
}

}  // namespace

void Kmpnam(char& letter) {
    char c = second_line_letter("NAMPR.TXT");
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    // The 0 of a file that gave no letter also falls outside A to Z, so both cases end here with
    // the caller's letter untouched.
    if (c < 'A' || c > 'Z') {
        Kpmeld(kKmpNoNames);
        return;
    }
    letter = c;
}

bool Kmpflop(const int32_t& drive) {
    if (drive != 0 && drive != 1) return false;
    return dos_drive_folder(static_cast<char>('A' + drive)).has_value();
}

void Kmplw(int32_t& count, std::string& drives) {
    count = 0;
    drives.clear();
    for (int32_t d = 0; d < 2; ++d) {
        if (Kmpflop(d)) drives += static_cast<char>('A' + d);
    }
    for (char c = 'C'; c <= 'Z'; ++c) {
        if (!dos_drive_folder(c)) continue;
        if (fsys::exists(std::string(1, c) + ":\\SKELDAU\\P1W\\PRONAMEW")) drives += c;
    }
    count = static_cast<int32_t>(drives.size());
}

bool kmp_drive_ready(char drive) {
    const auto folder = dos_drive_folder(drive);
    if (!folder) return false;
    struct stat st {};
    if (::stat(folder->c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
    // Reading a folder's list needs R_OK and entering it X_OK. Write permission is not asked for
    // here; the copy tests it separately for its target.
    return ::access(folder->c_str(), R_OK | X_OK) == 0;
}

Text<14> kmp_drive_line(char letter) {
    Text<14> line("LAUFWERK :  ");
    line(13) = letter;
    return line;
}

void kmp_draw_drive_line(char letter) { Lmtueb(5, 31, 14, kmp_drive_line(letter).view()); }

namespace {

constexpr float kLetterColumn = 401.0F;  // the letter: column 4 of the line, 1 long

void fill_drive_list(const std::string& drives) {
    rdpull(2);
    const auto count = static_cast<int32_t>(drives.size());
    // A list that fits is shortened to its drives: with 3 lines and 2 drives, list_size becomes 2
    // and total 0. With 5 drives the 3 lines stay and total is 5.
    if (mpull.list_size >= count) {
        mpull.list_size = count;
        mpull.total = 0;
    } else {
        mpull.total = count;
    }
    // first_visible can come back as zero or negative, so its absolute value, at least 1, is used.
    // With first 4, line j = 2 shows drive e = 5.
    const int32_t first = std::max(std::abs(mpull.first_visible), 1);
    for (int32_t j = 1; j <= MPULL::kEntries; ++j) {
        const auto i = static_cast<std::size_t>(j - 1);
        const int32_t e = first + j - 1;
        if (j <= mpull.list_size && e >= 1 && e <= count) {
            mpull.display[i] = Text<MPULL::kTextLen>(std::string(" [-") + drives[static_cast<std::size_t>(e - 1)] + "-] ");
            mpull.entry_mark[i] = 0;
        } else {
            mpull.display[i] = Text<MPULL::kTextLen>();
            mpull.entry_mark[i] = 1;
        }
        // A chosen entry gives its letter.
        mpull.value_text[i] = j <= mpull.list_size && e >= 1 && e <= count
                                  ? Text<MPULL::kTextLen>(std::string(1, drives[static_cast<std::size_t>(e - 1)]))
                                  : Text<MPULL::kTextLen>();
        mpull.value[i] = kLetterColumn;
    }
}

bool listed(const std::string& drives, char c) {
    // The list holds upper-case letters; the second search, 32 lower, lets a typed c match C.
    return drives.find(c) != std::string::npos || drives.find(static_cast<char>(c - 32)) != std::string::npos;
}

}  // namespace

char Kmplwah(const int32_t& count, const std::string& drives, char& chosen, const int32_t& list_mode,
             const int32_t& place_col, const int32_t& place_row) {
    // A letter from the names file replaces the one the caller passed in, which counts only when
    // the file gives none.
    Kmpnam(chosen);
    const std::string list = drives.substr(0, static_cast<std::size_t>(std::clamp(count, 0, 26)));
    Text<1> shown(std::string(1, chosen));
    // The field starts on the first drive that differs from chosen: list ACD with chosen A starts
    // on C. If there is no other drive, chosen itself is shown.
    for (const char c : list) {
        if (c != ' ' && c != chosen) {
            shown = Text<1>(std::string(1, c));
            break;
        }
    }
    // The closing stop armed once (it answers 5 at once), then used after
    // each choice.
    int32_t flag = 1, armed = 0;
    Endc(flag, armed);
    mpull.first_visible = 1;
    for (;;) {
        int32_t code = 0;
        Text<1> result = shown;
        for (;;) {
            fill_drive_list(list);
            mpull.requested_kind = list_mode;
            float unused = 0.0F;
            const Text<1> start = result;
            Fne(place_col + 3, place_row, 1, start.view(), 0.0F, "S", 0.0F, start.view(), code, 2, unused, result);
            // A scroll also ends the Fne call. The list is then refilled from the new
            // first_visible, and the field opens again with the text it had.
            if (mpull.scroll_state == 0) break;
        }
        if (code == 3) return ' ';
        if (code == 2 || code == 5) continue;
        // Code 4 skips the reading of the field, so chosen keeps its earlier value and the closing
        // stop follows directly.
        if (code != 4) {
            const char c = result(1);
            if (!listed(list, c)) {
                Kpmeld(kKmpNotListed);
                continue;
            }
            chosen = c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c;
        }
        for (;;) {
            mpull.requested_kind = list_mode;
            Endc(flag, code);
            if (code != 4) break;
        }
        // At the closing stop, 3 cancels and 2 or 5 lead back to the field, which starts again
        // from shown; other codes accept chosen.
        if (code == 3) return ' ';
        if (code == 2 || code == 5) continue;
        mpull.requested_kind = 0;
        return chosen;
    }
}

void Kmpwec() {
    int32_t count = 0;
    std::string drives;
    Kmplw(count, drives);
    Sarewin(1, 1, 0, 0);
    Lmfens(9, 23, 6, 34);
    rdmsk(kKmpMaskFile, 25);
    const int32_t p1 = mskpar(1), p2 = mskpar(2), p4 = std::clamp(mskpar(4), 0, 80);
    if (p4 > 0) Fnw(std::clamp(p2, 1, 80), std::clamp(p1, 1, 24), p4, msktxt(1).view().substr(0, static_cast<std::size_t>(p4)));
    Fnw(std::clamp(p2 + 24, 1, 80), std::clamp(p1, 1, 24), 1, std::string(1, kmp_drive()));
    // A copy, because Kmplwah writes to its argument; the real drive must stay unchanged if the
    // choice is cancelled.
    char chosen = kmp_drive();
    char letter = Kmplwah(count, drives, chosen, kKmpwecListMode, kKmpwecPlaceCol, kKmpwecPlaceRow);
    if (letter != ' ' && !kmp_drive_ready(letter)) {
        Kpzeil(kKmpNotReady, 61, 21, 1, std::string(1, letter));
        // From here a drive that is not ready is handled like a cancel.
        letter = ' ';
    }
    Sarewin(2, 1, 0, 0);
    if (letter != ' ') kmp_drive() = letter;
    kmp_draw_drive_line(kmp_drive());
}
