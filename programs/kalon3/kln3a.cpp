/*
 * Turns the chosen sheets into numbered drawing files, a print list and changed batch settings,
 * then chains to the output program. Kln3a runs the steps in order and takes its pages from
 * form_pages. Page starts reach kalon3_pofnz through the hook that main installs; the running
 * number lives in compos.batch_output_counter, so the pages of a run get consecutive files.
 * STAPCOM is changed last, after the print list is closed.
 */
#include "programs/kalon3/kln3a.h"

#include <algorithm>
#include <cstdint>

#include "framework/files/openan.h"
#include "framework/files/pathtab.h"
#include "framework/files/print.h"
#include "framework/files/progend.h"
#include "framework/files/recfile.h"
#include "framework/files/units.h"
#include "framework/plot/mplot.h"
#include "framework/project/batch.h"
#include "framework/project/chaining.h"
#include "incl/compos.h"
#include "platform/qwin/shell.h"
#include "programs/kalon2/formsheet/pages.h"

namespace {

constexpr float kWide = 172.0F, kNarrow = 170.0F, kHigh = 256.0F;
constexpr int64_t kFirstDrawing = 101, kLastDrawing = 999;
constexpr int32_t kDrawingPath = 4;
constexpr int32_t kProgramPath = 1;
constexpr std::string_view kPrintList = "DRUCK.LST";
constexpr std::string_view kBatchFile = "STAPCOM";

// FormPage::draw takes the mask name alone, so these three fix the extra argument; sheets 4 and 5
// share Kaloa_f and differ only in its 1 or 0.
void sheet2_page1(const Text<12>& m) { Kln_f5(m, 1); }
void sheet4(const Text<12>& m) { Kaloa_f(1, m); }
void sheet5(const Text<12>& m) { Kaloa_f(0, m); }

void record(int32_t mode, int32_t value) {
    int32_t none = 0;
    Zeilzn(mode, value, none, 1, " ");
}

[[noreturn]] void fail(std::string_view text) {
    shell().message_box("Fehler", text, BoxKind::ok, BoxIcon::error);
    program_exit(kExitFailure);
}

void open_batch_file(int32_t unit) {
    int32_t flag = 0;
    Openan(unit, flag, static_cast<int32_t>(kBatchFile.size()), kBatchFile, open_old, form_formatted,
           access_sequential, 0, kProgramPath, 0);
}

// Reads "STAPCOM", changes the four values for the output program and
// writes it back.
void update_batch_file() {
    const int32_t unit = unit_step_files;
    BatchControl b;
    open_batch_file(unit);
    // A failed read ends the run here, before the file is opened again for writing, so a short
    // file is not overwritten with half-filled values.
    if (Lstapcom(b, unit) != iostat::ok)
        fail("Die Datei STAPCOM ist unvollständig; sie bleibt unverändert, die Blätter werden nicht gedruckt.");
    b.param[2] = 0;
    b.param[19] = 4;
    b.integer[0] = 0;
    b.integer[3] = 0;
    open_batch_file(unit);
    if (Sstapcom(b, unit) != iostat::ok)
        fail("Die Datei STAPCOM kann nicht geschrieben werden; die Blätter werden nicht gedruckt.");
}

}  // namespace

std::vector<FormPage> form_pages(const SheetFlags& flags) {
    static const FormPage kPages[] = {
        {1, kWide, kHigh, Kln_f3},   {1, kWide, kHigh, Kln_f4},   {2, kWide, kHigh, sheet2_page1},
        {2, kWide, kHigh, Kln_f6},   {3, kWide, kHigh, Kln_f7},   {3, kWide, kHigh, Kln_f8},
        {4, kNarrow, kHigh, sheet4}, {5, kNarrow, kHigh, sheet5},
    };
    std::vector<FormPage> pages;
    for (const FormPage& p : kPages) {
        // Sheets count from 1, the flags from 0. Flags {1, 0, 0, 1, 0} give the pages Kln_f3,
        // Kln_f4 and sheet4.
        if (flags[static_cast<std::size_t>(p.sheet - 1)] == 1) pages.push_back(p);
    }
    return pages;
}

std::string drawing_name(int32_t number) {
    if (number < kFirstDrawing || number > kLastDrawing) return {};
    // Built directly, so that no position number can blank or change it.
    return "zeichnu." + std::to_string(number);
}

void kalon3_pofnz(const int32_t& requested, Text<14>& name, const int32_t& /*open_flag*/, int32_t& unit,
                  int32_t& status, Text<80>& path, int32_t& path_length) {
    status = 0;
    unit = unit_outputs;
    int32_t& counter = compos.batch_output_counter;
    int64_t number = 0;
    if (requested != 0) {
        number = int64_t{requested} + 100;
        if (number >= kFirstDrawing && number <= kLastDrawing && counter < requested)
            counter = static_cast<int32_t>(number);
    } else {
        // A counter outside 1 to 999 counts as 1. From 0 the first call gives 102 and leaves 2,
        // the next gives 103. At 898 the number is 999; at 899 it is 1000, which is refused, and
        // the counter stays, so the next call is refused too.
        int32_t next = counter < 1 || counter > 999 ? 1 : counter;
        number = int64_t{next} + 1 + 100;
        if (number <= kLastDrawing) counter = next + 1;
    }
    // The sum is held in 64 bits and clamped before it is narrowed. Both clamp ends lie outside
    // 101 to 999, so an extreme request still gets the empty name.
    const std::string file = drawing_name(static_cast<int32_t>(std::clamp<int64_t>(number, -1, 100000)));
    if (file.empty()) {
        name = Text<14>();
        path = Text<80>();
        path_length = 0;
        status = iostat::bad_argument;
        return;
    }
    name = Text<14>(file);
    Openan(unit, status, 11, file, open_unknown, form_formatted, access_sequential, 0, kDrawingPath, 0);
    int32_t length = 0;
    Text<80> entry;
    Pfadl(kDrawingPath, length, entry);
    length = std::clamp(length, 0, 80);
    path = Text<80>(std::string(entry.view().substr(0, static_cast<std::size_t>(length))) + file);
    path_length = std::min(length + 11, 80);
}

void Kln3a(const SheetFlags& flags) {
    const Text<12> mask_name("klnaus.msk");
    int32_t unit = 0;
    Zeilzn(12, 1, unit, 1, " ");
    Zeilzn(5, -1, unit, 1, " ");
    int32_t flag = 0;
    Openan(unit, flag, static_cast<int32_t>(kPrintList.size()), kPrintList, open_unknown, form_formatted,
           access_sequential, 0, 0, 0);
    record(12, 6);
    record(1, 0);
    compos.batch_mode = 5;
    record(30, 0);
    for (const FormPage& p : form_pages(flags)) {
        // kalon3_pofnz gives the same unit for each drawing, so a page is ended with Msetfe and
        // Metend before the next Kln_ini opens another file on it.
        Kln_ini(p.width, p.height);
        p.draw(mask_name);
        Msetfe();
        Metend();
    }
    record(2, 0);
    Closan(unit, flag);
    update_batch_file();
    Chai30("OUTQQW.EXE");
}
