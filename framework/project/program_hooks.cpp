#include "framework/project/program_hooks.h"

#include "Forwin/about.h"
#include "framework/input/lmpull.h"
#include "framework/input/qwpump.h"
#include "framework/input/tabelle.h"
#include "framework/project/prjdlg.h"
#include "framework/project/posstore.h"
#include "framework/screen/lmstat.h"
#include "framework/screen/rdmsk.h"

void install_program_hooks() {
    screen_install_hooks();
    lmpull_install_hooks();

    RdmskHooks reader;
    reader.table_init = [](int32_t mode) { tabini(mode); };
    reader.wait_event = [] { Lmtama(); };
    set_rdmsk_hooks(std::move(reader));

    InputHooks& input = input_hooks();
    input.save = [] { Ippa(); };
    input.project_command = [] { project_switch_command(); };
    set_version_reader([](int32_t record, VersionRecord& out) { return versv_record(record, out); });
}
