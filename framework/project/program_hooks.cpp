#include "framework/project/program_hooks.h"

#include "framework/input/lmhelp.h"
#include "framework/input/lmpull.h"
#include "framework/input/qwpump.h"
#include "framework/input/tabelle.h"
#include "framework/project/pfad.h"
#include "framework/plot/helpdlg.h"
#include "framework/plot/picture.h"
#include "framework/project/posstore.h"
#include "framework/screen/lmstat.h"
#include "framework/screen/rdmsk.h"

void install_program_hooks() {
    screen_install_hooks();
    lmpull_install_hooks();

    RdmskHooks reader;
    reader.table_init = [](int32_t mode) { tabini(mode); };
    reader.wait_event = [] { Lmtama(); };
    reader.show_picture = [](std::string_view name) { ShowPicture(name); };
    set_rdmsk_hooks(std::move(reader));
    set_help_dialog(plot_help_dialog());

    InputHooks& input = input_hooks();
    input.save = [] { Ippa(); };
    input.project_command = [] { project_switch_command(); };
}
