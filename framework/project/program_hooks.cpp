/*
 * Connects the framework's hooks to the routines that do the work, in a single pass at program
 * start. The lambdas capture nothing, so they stay valid after the function has returned, and they
 * mostly just pass their arguments on. A second call would overwrite hooks such as input.save
 * again, so a program sets its own ones afterwards.
 */
#include "framework/project/program_hooks.h"

#include "Forwin/about.h"
#include "Forwin/winsetup.h"
#include "framework/input/fieldlist.h"
#include "framework/input/lmhelp.h"
#include "framework/input/lmpull.h"
#include "framework/input/qwpump.h"
#include "framework/input/tabelle.h"
#include "framework/loadtransfer/loadbind.h"
#include "framework/loadtransfer/lw_outq.h"
#include "framework/plot/helpdlg.h"
#include "framework/plot/picture.h"
#include "framework/project/dat0e.h"
#include "framework/project/lmlast.h"
#include "framework/project/pfad.h"
#include "framework/project/posstore.h"
#include "framework/project/prjdlg.h"
#include "framework/screen/lmstat.h"
#include "framework/screen/rdmsk.h"

void install_program_hooks() {
    screen_install_hooks();
    lmpull_install_hooks();

    // The reader's hooks are gathered in a local object and handed over in one call; input, fields
    // and store below are references, so there the assignment itself installs the hook.
    RdmskHooks reader;
    reader.table_init = [](int32_t mode) { tabini(mode); };
    reader.wait_event = [] { Lmtama(); };
    reader.show_picture = [](std::string_view name) { ShowPicture(name); };
    set_rdmsk_hooks(std::move(reader));
    set_help_dialog(plot_help_dialog());

    InputHooks& input = input_hooks();
    // Goes through Ippa rather than ippa_default, so that a routine given to set_ippa_hook is
    // reached from the input loop too.
    input.save = [] { Ippa(); };
    input.project_command = [] { project_switch_command(); };
    set_version_reader([](int32_t record, VersionRecord& out) { return versv_record(record, out); });

    // The position choice list, the free reference numbers of the bind
    // table, the text of a taken-over load for dialog 122, the rebind
    // command's write-back; menu item 120 waits for a bind table.
    FieldHooks& fields = field_hooks();
    fields.position_list = [](std::span<char> text, int32_t length, int32_t& answer) { Lmlast(text, length, answer); };
    fields.free_references = [](int32_t& negative, int32_t& positive) { Numfre(negative, positive); };
    input.load_text = [](int32_t reference, int32_t kind, int32_t support, int32_t load_case, int32_t reaction,
                         double factor, double& value, std::string_view source_path, Text<64>& text) {
        // Lwwert gets the path as a fixed-length text, so the view is copied into one of
        // kLoadPathLen characters first.
        const Text<kLoadPathLen> path(source_path);
        Lwwert(reference, kind, support, load_case, reaction, factor, value, path, text);
    };
    set_rebind_hook([] { Lbakt(3); });

    // The description editor and the store's messages from "..\horz.msk".
    PosStoreHooks& store = posstore_hooks();
    // The editor's result must be passed on, because Dat0e returns the navigation code to its
    // caller.
    store.description_editor = [](Description& lines) { return edit_description(lines); };
    store.mask_lines = [](std::string_view file, int32_t number, std::array<Text<80>, 24>& lines) {
        return store_mask_lines(file, number, lines);
    };
    store.mask_message = [](std::string_view file, int32_t number, std::string_view fallback) {
        store_mask_message(file, number, fallback);
    };
    menuit(0, 120);
}
