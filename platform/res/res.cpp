/*
 * Holds the German texts of the program's messages, menu and dialogs in constant tables and looks
 * them up by number. Plain strings are found by one id, dialog texts by a dialog and control pair,
 * and menu texts by searching the same tables that res_menu_102 hands out whole. A lookup that
 * finds nothing gives an empty view, not an error. Some texts contain the placeholder {}, which
 * the caller fills by passing the found text through res_fill. The tables are constant and nothing
 * here changes state, so the lookups may come in any order.
 */
#include "platform/res/res.h"

#include <array>

#include "platform/qwin/shell.h"

namespace {

struct StringEntry {
    int32_t id;
    std::string_view text;
};

// Ids must stay unique, because res_string returns the first match and a later duplicate would
// never be reached.
constexpr StringEntry kStrings[] = {
    {res_program_title, "SKELDAU Bauphysik und Statik"},
    {res_exit_title, "SKELDAU"},
    {res_exit_question, "Das Programm ist beendet. Status: {}.\nSoll das Fenster geschlossen werden?"},
    {res_help_title, "Hilfe"},
    {res_help_missing,
     "Die Hilfedatei \"{}\" kann nicht angezeigt werden:\nein Programm für Windows-Hilfedateien ist nicht "
     "verfügbar."},
    {res_calculator_title, "Rechner"},
    {res_calculator_missing, "Ein Rechner ist auf diesem Arbeitsplatz nicht verfügbar."},
    {res_calculator_failed, "Der Rechner konnte nicht gestartet werden ({})."},
};

// Rows stand in menu order, not by id. A row with id 0 and no text divides groups, and that id may
// repeat.
constexpr ResMenuItem kFileItems[] = {
    {118, "Zwischenspeichern", "F11"},
    {119, "Projekt …", "F12"},
    {0, "", ""},
    {108, "Beenden", ""},
};
constexpr ResMenuItem kEditItems[] = {
    {109, "Kopieren", "Strg+C"},
    {110, "Einfügen", "Strg+V"},
    {0, "", ""},
    {120, "Last übernehmen …", "Strg+L"},
    {121, "Lastbindung", ""},
};
constexpr ResMenuItem kToolItems[] = {
    {113, "Rechner", ""},
};
constexpr ResMenuItem kHelpItems[] = {
    {111, "Hilfe zum Feld", "F1"},
    {115, "Hilfe zum Programm", ""},
    {124, "Index", "Strg+I"},
    {112, "Bedienung", ""},
    {126, "Allgemeine Hinweise", ""},
    {0, "", ""},
    {127, "Info …", ""},
};
// Refers to the item arrays above, so they need static storage and must be declared first.
constexpr ResMenu kMenu102[] = {
    {"Datei", kFileItems},
    {"Bearbeiten", kEditItems},
    {"Extras", kToolItems},
    {"Hilfe", kHelpItems},
};

// The key is the pair, since control numbers repeat between dialogs: control 2 is "Nicht
// speichern" in the temporary save but "Abbrechen" in the project dialog.
struct DialogEntry {
    int32_t dialog;
    int32_t control;
    std::string_view text;
};

// Control 0 holds the dialog's title. Some rows are messages or units rather than fixed labels,
// such as the one for a factor that is not a number.
constexpr DialogEntry kDialogs[] = {
    // About box.
    {dialog_about, 0, "Info über SKELDAU"},
    {dialog_about, -1001, "Programm:"},
    {dialog_about, -1002, "Version:"},
    {dialog_about, -1003, "Datum:"},
    {dialog_about, res_about_line, "Wärmeschutz und Aussteifung – Programme für Linux"},
    {dialog_about, 1, "OK"},
    // The help dialog box.
    {dialog_picture, 0, "Hilfe"},
    {dialog_picture, help_box_button, "OK"},
    {dialog_picture_large, 0, "Hilfe"},
    {dialog_picture_large, help_box_button, "OK"},
    // Temporary save.
    {dialog_temporary_save, 0, "Zwischenspeichern"},
    {dialog_temporary_save, res_temporary_save_text,
     "Die Eingabe der Position ist noch nicht abgeschlossen.\nSoll sie vorläufig gespeichert werden?"},
    {dialog_temporary_save, 1, "Speichern"},
    {dialog_temporary_save, 2, "Nicht speichern"},
    // Project.
    {dialog_project, 0, "Projekt"},
    {dialog_project, -1010, "Laufwerk:"},
    {dialog_project, -1009, "Projekt:"},
    {dialog_project, 1, "OK"},
    {dialog_project, 2, "Abbrechen"},
    {dialog_project, 3, "Wechseln …"},
    // Drives and projects.
    {dialog_drives_projects, 0, "Laufwerk und Projekt"},
    {dialog_drives_projects, -1010, "Laufwerk:"},
    {dialog_drives_projects, -1011, "Projekt:"},
    {dialog_drives_projects, 1, "OK"},
    {dialog_drives_projects, 2, "Abbrechen"},
    // Load reference.
    {dialog_load_reference, 0, "Lastweiterleitung"},
    {dialog_load_reference, res_load_caption_positive, "Übernommene Last V{}"},
    {dialog_load_reference, res_load_caption_negative, "Fester Lastwert Ü{}"},
    {dialog_load_reference, -1025, "Last:"},
    {dialog_load_reference, 1, "OK"},
    {dialog_load_reference, 1020, "Ändern …"},
    {dialog_load_reference, 1021, "Bindung lösen"},
    // Input list of batch mode.
    {dialog_input_list, 0, "Liste der Eingaben"},
    {dialog_input_list, res_input_list_text, "Stapelbetrieb des Programms {}"},
    {dialog_input_list, -1002, "Eingabe:"},
    {dialog_input_list, 1, "OK"},
    {dialog_input_list, 2, "Abbrechen"},
    // Load transfer.
    {dialog_load_transfer, 0, "Lastweiterleitung"},
    {dialog_load_transfer, res_lt_from_position, "Auflagerreaktion einer Position übernehmen"},
    {dialog_load_transfer, res_lt_fixed_value, "Fester Wert"},
    {dialog_load_transfer, -1101, "Position:"},
    {dialog_load_transfer, -1102, "Auflager:"},
    {dialog_load_transfer, -1103, "Lastfall:"},
    {dialog_load_transfer, -1104, "Reaktion:"},
    {dialog_load_transfer, -1105, "Faktor:"},
    {dialog_load_transfer, -1106, "Wert:"},
    {dialog_load_transfer, 1, "OK"},
    {dialog_load_transfer, 2, "Abbrechen"},
    {dialog_load_transfer, res_lt_bad_factor, "Der Faktor \"{}\" ist keine Zahl."},
    {dialog_load_transfer, res_lt_bad_value, "Der Wert \"{}\" ist keine Zahl."},
    {dialog_load_transfer, res_lt_no_position, "Keine Position des Projekts gibt Auflagerreaktionen weiter."},
    {dialog_load_transfer, res_lt_no_reaction, "Bitte eine Auflagerreaktion wählen."},
    {dialog_load_transfer, res_lt_unit_force, "[kN]"},
    {dialog_load_transfer, res_lt_unit_moment, "[kNm]"},
    {dialog_load_transfer, res_lt_unit_area_moment, "[kNm2]"},
    {dialog_load_transfer, res_lt_no_value, "nicht vorhanden"},
};

}  // namespace

// The view points at a string literal, so it stays valid for the whole run and the caller need not
// copy it.
std::string_view res_string(int32_t id) {
    for (const StringEntry& e : kStrings) {
        if (e.id == id) return e.text;
    }
    return {};
}

// The span covers the static table itself, so it may be kept.
std::span<const ResMenu> res_menu_102() { return kMenu102; }

namespace {
// Searches the four menus in order and returns a pointer into the static tables, or null for an
// unknown id.
const ResMenuItem* menu_item(int32_t id) {
    // Id 0 marks the dividing rows; without this test it would match the first of them, in the
    // "Datei" menu.
    if (id == 0) return nullptr;
    for (const ResMenu& m : kMenu102) {
        for (const ResMenuItem& i : m.items) {
            if (i.id == id) return &i;
        }
    }
    return nullptr;
}
}  // namespace

std::string_view res_menu_caption(int32_t id) {
    const ResMenuItem* i = menu_item(id);
    return i != nullptr ? i->caption : std::string_view();
}

// An item without a shortcut and an unknown id both give an empty view, so the result alone can't
// tell them apart.
std::string_view res_menu_key(int32_t id) {
    const ResMenuItem* i = menu_item(id);
    return i != nullptr ? i->key : std::string_view();
}

// Both numbers must match; a known control under another dialog gives an empty view.
std::string_view res_dialog_text(int32_t dialog, int32_t control) {
    for (const DialogEntry& e : kDialogs) {
        if (e.dialog == dialog && e.control == control) return e.text;
    }
    return {};
}

// Replaces the first {} only: "({})." with "5" becomes "(5).". The inserted value is not searched
// again, so a {} inside it stays as text.
std::string res_fill(std::string_view format, std::string_view value) {
    std::string out(format);
    const std::size_t at = out.find("{}");
    // Without a placeholder the text comes back unchanged and the value is dropped.
    if (at != std::string::npos) out.replace(at, 2, value);
    return out;
}

// The temporary string from to_string lives until the call returns, and the result is a string of
// its own, so nothing dangles.
std::string res_fill(std::string_view format, int64_t value) { return res_fill(format, std::to_string(value)); }
