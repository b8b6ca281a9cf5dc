#include "framework/project/chaining.h"

#include <string>
#include <vector>

#include "framework/project/inialr.h"
#include "framework/files/openan.h"
#include "framework/project/pfad.h"
#include "framework/project/printlist.h"
#include "framework/files/progend.h"
#include "framework/files/recfile.h"
#include "framework/files/units.h"
#include "incl/allgpf.h"
#include "incl/comdru.h"
#include "incl/commal.h"
#include "incl/compos.h"
#include "platform/omnilib/omnilib.h"
#include "platform/win/codepage.h"
#include "platform/win/text.h"

namespace {

constexpr std::string_view kEditorShow = "Redak32.exe /s ";     // output mode nonzero
constexpr std::string_view kEditorPrint = "Redak32.exe /p /s "; // output mode 0
constexpr std::string_view kManagerCall = "RZMAN.EXE /s ";
// The folder the print-list command names. The writers put the list in the
// current folder (printlist.h), where the editor looks first; it takes this
// folder only when the current folder holds no list.
constexpr std::string_view kPrintListFolder = "c:\\skeldau\\";
constexpr std::string_view kEditorCallFile = "cpr00000.000";
constexpr std::string_view kProgramNameFile = "pronamew";
constexpr int32_t kProgramNameRecord = 58;
constexpr std::size_t kLineWidth = 128;
constexpr std::size_t kNameColumn = 20;



// The program short name (field 2 of the program's record of "pronamew"),
// without trailing blanks. A record that cannot be read is reported like a
// file that cannot be opened and ends the program.
std::string program_short_name() {
    int32_t flag = 0;
    const int32_t name_len = static_cast<int32_t>(kProgramNameFile.size());
    Openan(unit_step_files, flag, name_len, kProgramNameFile, open_old, form_unformatted, access_direct,
           kProgramNameRecord, 4, 0);
    RecordFile* f = find_unit(unit_step_files);
    if (f == nullptr) openan_fail_transfer(unit_step_files, 4, kProgramNameFile, iostat::unit_not_open);
    const int32_t recno = program_record(commal.program_number);
    if (recno < 1) openan_fail_transfer(unit_step_files, 4, kProgramNameFile, iostat::bad_record_number);
    std::vector<uint8_t> rec;
    const int32_t io = f->read_record(recno, rec);
    if (io != iostat::ok) openan_fail_transfer(unit_step_files, 4, kProgramNameFile, io);
    RecordCursor cur(rec);
    std::string file_name;
    std::string short_name;
    if (const int32_t c = cur.get_text(file_name, 12); c != iostat::ok) openan_fail_transfer(unit_step_files, 4, kProgramNameFile, c);
    if (const int32_t c = cur.get_text(short_name, 12); c != iostat::ok) openan_fail_transfer(unit_step_files, 4, kProgramNameFile, c);
    Closan(unit_step_files, flag);
    return std::string(text_trim_right(short_name));
}

// omnilib splits a command line at blanks and tabs.
bool holds_blank(std::string_view s) { return s.find_first_of(" \t") != std::string_view::npos; }

// An argument of a command line: quoted when it holds blanks, so that
// omnilib keeps it together.
std::string argument(std::string_view s) {
    if (!holds_blank(s)) return std::string(s);
    std::string q = "\"";
    q += s;
    q += '"';
    return q;
}

bool quotable(std::string_view s) { return s.find('"') == std::string_view::npos; }

int32_t refuse_argument(std::string_view what) {
    // The message text in the DOS code page.
    Error_Message(utf8_to_dos("Programmstart nicht möglich: Anführungszeichen in \"") + std::string(what) +
                  "\"");
    return omni_bad_argument;
}

[[noreturn]] void to_manager() {
    SetForeground_SkeldauRZManager();
    // Nothing is started: the result of bringing the manager to the front
    // does not make the end a failure.
    program_exit(0);
}

int32_t output_command(const Text<30>& cmd) {
    const bool show_only = comdru.param[3] != 0;
    const std::string_view editor = show_only ? kEditorShow : kEditorPrint;
    const std::string short_name = program_short_name();

    // The position name in the window character set; the position state
    // itself keeps its DOS text.
    Text<16> position = compos.name;
    dos_to_ansi_inplace(std::span<char>(position.data(), position.size()));
    const std::string pos_name = position.trimmed();

    std::string folder;
    std::string file;
    std::string manager_path;
    if (cmd.slice(5, 6) == "QW") {
        folder = kPrintListFolder;
        file = kPrintListName;
        manager_path = file;
    } else {
        Text<40> f;
        int32_t len = 0;
        Chaipf(f, len);
        folder = std::string(f.slice(1, static_cast<std::size_t>(len)));
        file = pos_name;
        manager_path = folder + file;
    }

    if (show_only && Run_MDI_Window(manager_path) != 0) return omni_ok;

    // The folder without its closing backslash.
    const std::string prj = folder.empty() ? folder : folder.substr(0, folder.size() - 1);
    if (!quotable(prj)) return refuse_argument(prj);
    if (!quotable(file)) return refuse_argument(file);
    if (!quotable(short_name)) return refuse_argument(short_name);

    std::string line;
    if (chain_state.command_line_flag != 0 && chain_state.batch_flag5 != 0) {
        // "Redak32.exe /p" or "Redak32.exe": no "/s " and no short name.
        line = editor.substr(0, editor.size() - 4);
    } else {
        line = std::string(editor) + argument(short_name);
    }
    line += " /prj " + argument(prj) + " /pos " + argument(file);
    return Run_Next_Windows_Program(line);
}

}  // namespace

int32_t Chaist(std::string_view command) {
    const Text<30> cmd(command);
    if (cmd(1) == ' ' || cmd.slice(1, 4) == "ENDE" || cmd.slice(1, 5) == "START") to_manager();
    if (cmd.slice(1, 4) == "OUTQ") return output_command(cmd);
    if (cmd.slice(1, 4) == "KVDZ") {
        const std::string short_name = program_short_name();
        if (!quotable(short_name)) return refuse_argument(short_name);
        return Run_Next_Windows_Program(std::string(kManagerCall) + argument(short_name));
    }
    return Run_Next_Program(cmd.trimmed());
}

void Chai30(std::string_view command) {
    chain_mask_state_done();
    const int32_t status = Chaist(command);
    program_exit(status == omni_ok ? 0 : kExitFailure);
}

int32_t Chaipf(Text<40>& folder, int32_t& length) {
    const Text<80>& entry2 = allgpf.path[1];
    const std::string name = std::string(entry2.slice(1, 11)) + std::string(kEditorCallFile);
    int32_t flag = 0;
    Openan(unit_mask_files, flag, static_cast<int32_t>(name.size()), name, open_old, form_formatted,
           access_sequential, 0, 0, 0);

    const std::string_view project_number = entry2.slice(12, 14);
    std::string found;
    bool matched = false;
    if (RecordFile* f = find_unit(unit_mask_files); f != nullptr) {
        f->rewind();
        std::string raw;
        while (f->read_line(raw) == iostat::ok) {
            const Text<kLineWidth> line(raw);
            if (line.slice(1, 6) == "$PFAD:" && line.slice(kNameColumn, kNameColumn + 2) == project_number) {
                matched = true;
                break;
            }
            if (line.slice(1, 6) == "$NAME:") {
                found = std::string(text_trim_right(line.slice(kNameColumn, kLineWidth)));
            }
        }
    }
    Closan(unit_mask_files, flag);

    const char drive = entry2(1);
    if (matched && !found.empty() && found.size() + 4 <= folder.size()) {
        folder = Text<40>(std::string(1, drive) + ":\\" + found + "\\");
        length = static_cast<int32_t>(found.size()) + 4;
        return 0;
    }

    // The project folder that holds the plan folder.
    std::string plan(path_entry(2));
    std::string parent;
    if (!plan.empty() && plan.back() == '\\') plan.pop_back();
    if (const std::size_t bs = plan.rfind('\\'); bs != std::string::npos) parent = plan.substr(0, bs + 1);
    if (parent.size() < 3 || parent.size() > folder.size()) parent = std::string(text_trim_right(entry2.slice(1, 11)));
    folder = Text<40>(parent);
    length = static_cast<int32_t>(parent.size());
    return 1;
}
