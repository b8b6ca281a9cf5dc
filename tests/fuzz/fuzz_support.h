// What the fuzz targets of the file readers share: a scratch installation
// that drive C: is mapped to, made once per process under the system temp
// folder (TMPDIR) and removed when the process ends, and a fresh start for
// every input, so that no input can end the process or leave state behind
// for the next one.
//
// The installation has the folders the programs assume (framework/project/
// install.h): the product folder \SKELDAU\, the program folder \SKELDAU\P1\
// (path-table entry 1), the work folder \SKELDAU\P1W\ (entries 4 and 8, the
// current folder) and the plan folder \SKELDAU\W1\D1\ of project 1 (entry
// 2). Before each input every file in it is removed, every unit closed,
// every global data area reset, the path table set as above, the program end
// made to throw ProgramExit (framework/files/progend.h), omnilib replaced by
// its recording double and the shell by the headless one.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <system_error>

#include <unistd.h>

#include "Forwin/winsetup.h"
#include "framework/files/pathtab.h"
#include "framework/files/progend.h"
#include "framework/files/units.h"
#include "framework/input/lmhelp.h"
#include "framework/input/qwpump.h"
#include "framework/project/batch.h"
#include "framework/project/handover.h"
#include "framework/project/inialr.h"
#include "framework/project/posfiles.h"
#include "incl/allgpf.h"
#include "incl/chain_state.h"
#include "incl/comdru.h"
#include "incl/commal.h"
#include "incl/compos.h"
#include "incl/loadmenu.h"
#include "incl/mpull.h"
#include "incl/mskcom.h"
#include "incl/qwmeta.h"
#include "incl/rdmsk.h"
#include "incl/rdpull.h"
#include "incl/skd_mqw.h"
#include "incl/skd_pos.h"
#include "incl/tabelle.h"
#include "platform/omnilib/omnilib_recording.h"
#include "platform/qwin/headless_shell.h"
#include "platform/qwin/shell.h"
#include "platform/win/dospath.h"

namespace fuzzing {

namespace fs = std::filesystem;

inline constexpr std::string_view kProgramFolder = "C:\\SKELDAU\\P1\\";
inline constexpr std::string_view kPlanFolder = "C:\\SKELDAU\\W1\\D1\\";
inline constexpr std::string_view kWorkFolder = "C:\\SKELDAU\\P1W\\";

// The scratch installation: made on first use, removed at the end of the
// process that made it.
inline const fs::path& drive_root() {
    struct Root {
        fs::path path;
        pid_t owner = ::getpid();
        Root() {
            std::string tmpl = (fs::temp_directory_path() / "skd-fuzz-XXXXXX").string();
            if (::mkdtemp(tmpl.data()) == nullptr) std::abort();
            path = tmpl;
        }
        ~Root() {
            if (::getpid() != owner) return;
            std::error_code ec;
            fs::remove_all(path, ec);
        }
    };
    static Root root;
    return root.path;
}

inline fs::path product_folder() { return drive_root() / "SKELDAU"; }
inline fs::path program_folder() { return product_folder() / "P1"; }
inline fs::path work_folder() { return product_folder() / "P1W"; }
inline fs::path plan_folder() { return product_folder() / "W1" / "D1"; }

inline RecordingOmnilib& omni() {
    static RecordingOmnilib o;
    return o;
}

inline HeadlessShell& headless() {
    static HeadlessShell s;
    return s;
}

// Every global data area in its start state, every unit closed.
inline void reset_areas() {
    close_all_units();
    allgpf.reset();
    chain_state.reset();
    comdru.reset();
    commal.reset();
    compos.reset();
    loadmenu.reset();
    mpull.reset();
    mskcom.reset();
    qwmeta.reset();
    rdmsk_area.reset();
    rdpull_area.reset();
    skd_mqw.reset();
    skd_pos.reset();
    tabelle_area.reset();
    posfiles.reset();
    batch_progress.reset();
    project_dialog.reset();
    window_hooks.reset();
    startup_batch = BatchControl{};
}

// Removes everything below folder except the folders of the installation,
// which are kept (making folders again for every input would cost more than
// the reading).
inline void clear_folder(const fs::path& folder) {
    const fs::path kept[] = {product_folder(), program_folder(), work_folder(), product_folder() / "W1",
                             plan_folder()};
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(folder, ec)) {
        const bool keep = std::find(std::begin(kept), std::end(kept), e.path()) != std::end(kept) &&
                          e.is_directory(ec) && !e.is_symlink(ec);
        if (keep)
            clear_folder(e.path());
        else
            fs::remove_all(e.path(), ec);
    }
}

// The fresh start of one input (see above).
inline void begin_input() {
    reset_areas();
    clear_folder(drive_root());
    std::error_code ec;
    fs::create_directories(program_folder(), ec);
    fs::create_directories(work_folder(), ec);
    fs::create_directories(plan_folder(), ec);
    dos_clear_drives();
    dos_set_drive('C', drive_root());
    dos_set_current('C', "\\SKELDAU\\P1W\\");
    set_path_entry(1, kProgramFolder);
    set_path_entry(2, kPlanFolder);
    set_path_entry(4, kWorkFolder);
    set_path_entry(8, kWorkFolder);
    throw_on_exit();
    omni().clear();
    set_omnilib(&omni());
    headless().clear_events();
    set_shell(&headless());
    set_window_setup(nullptr);
    reset_handover_hooks();
    lmhelp_reset();
}

// The manager's state file "RECHNEN" of the installation (framework/project/
// pfad.h): record 1 the value 1, records 2 to 4 blank, records 5 to 14 the
// path-table entries 1 to 10 as set above.
inline std::string state_file() {
    std::string s(52, ' ');
    s[0] = 1;
    s[1] = 0;
    s += std::string(3 * 52, ' ');
    for (int32_t i = 1; i <= 10; ++i) {
        const std::string_view p = i == 1 ? kProgramFolder : i == 2 ? kPlanFolder : i == 4 || i == 8 ? kWorkFolder : "";
        std::string rec(52, ' ');
        rec[0] = static_cast<char>(p.size());
        rec[1] = 0;
        rec.replace(2, p.size(), p);
        s += rec;
    }
    return s;
}

inline void put_file(const fs::path& p, std::string_view bytes) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::string file_bytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Runs f; true when it ended the program (the expected end of a refused
// file), false when it returned.
template <typename F>
bool ends_program(F f) {
    try {
        f();
    } catch (const ProgramExit&) {
        return true;
    }
    return false;
}

// The input as text.
inline std::string_view as_text(const uint8_t* data, std::size_t size) {
    return std::string_view(reinterpret_cast<const char*>(data), size);
}

}  // namespace fuzzing
