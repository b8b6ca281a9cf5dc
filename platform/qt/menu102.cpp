#include "platform/qt/menu102.h"

const std::vector<MenuGroup102>& menu102() {
    static const std::vector<MenuGroup102> menu{
        {"Datei",
         {{119, "Projekt wählen …", "F12"},
          {118, "Lastweiterleitung neu binden", "F11"},
          {0, "", ""},
          {108, "Beenden", "Esc"}}},
        {"Bearbeiten", {{109, "Kopieren", "Strg+C"}, {110, "Einfügen", "Strg+V"}}},
        {"Lastweiterleitung", {{120, "Last übernehmen …", "Strg+L"}, {121, "Lastbezug", ""}}},
        {"Extras", {{113, "Rechner", ""}}},
        {"Hilfe",
         {{111, "Hilfe zum Feld", "F1"},
          {115, "Hilfe zum Programm", ""},
          {124, "Hilfe zu den Tasten", "Strg+I"},
          {112, "Bedienung", ""},
          {126, "Programmsystem", ""},
          {0, "", ""},
          {127, "Info …", ""}}},
    };
    return menu;
}

std::string_view string4000() { return "SKELDAU Programmsystem"; }
