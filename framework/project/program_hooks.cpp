#include "framework/project/program_hooks.h"

#include "Forwin/winsetup.h"
#include "framework/input/fieldlist.h"
#include "framework/input/lmpull.h"
#include "framework/input/qwpump.h"
#include "framework/input/tabelle.h"
#include "framework/loadtransfer/loadbind.h"
#include "framework/project/lmlast.h"
#include "framework/project/pfad.h"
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

    // The position choice list, the free reference numbers of the bind
    // table, the load-transfer command's number, the rebind command's
    // write-back; menu item 120 waits for a bind table.
    FieldHooks& fields = field_hooks();
    fields.position_list = [](std::span<char> text, int32_t length, int32_t& answer) { Lmlast(text, length, answer); };
    fields.free_references = [](int32_t& negative, int32_t& positive) { Numfre(negative, positive); };
    input.load_reference = [](int32_t reference) { return lw_command_reference(reference); };
    set_rebind_hook([] { Lbakt(3); });
    menuit(0, 120);
}
