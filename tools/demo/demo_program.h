// The start program of the demo (SKDSTART.EXE): one whole start of a
// program of the suite on the current project. The project manager starts
// it in the work folder of an installation, after writing the hand-over
// file for a position. It runs the start-up on the current project, takes
// the position over and fetches its first data file; with a window (or a
// headless script) it then shows the demo mask (demo_mask below) until
// Esc; it writes the position's description, stores the position, hands it
// back, runs the clean-up and ends with the chain "ENDE" (the project
// manager comes to the front). Each step is told on the terminal.
//
// Exit status: 0 when the position was stored and handed back; 1 when the
// start-up, the take-over, the fetch of data file 001, the description, the
// store or the hand-back failed (the message says why). A run that ends on
// a failure gives back the position lock it took.
#pragma once

#include <string>

// The values of the demo mask.
struct DemoValues {
    std::string name = "Außenwand Nord";  // UTF-8
    float thickness = 0.365f;
    float position = 0.0f;
};

// The demo mask (mask 1 of "DEMO.MSK" in the work folder): a text field, a
// number field, a position field (number field with the position choice
// list: "L" opens it) and the button "Zurücksetzen" (Alt+Z) that puts the
// start values back. The mask accepted (Enter on the closing button, PgDn,
// " [»] ") shows the values in a box and the mask again; Esc returns.
void demo_mask(DemoValues& values);

// The whole start; with_mask: show the demo mask after the take-over.
int skdstart_program(bool with_mask);
