// The one place where a program start puts the real routines into the
// framework's hooks. A hook lets a lower layer call a routine of a higher one
// (the file layer's chain end tells the screen that the masks are done, the
// input loop runs the save hook and the project dialog, the mask reader
// builds the table window); its default does nothing, so that every layer
// can be tested on its own. A program entry calls install_program_hooks()
// before anything else, then replaces the hooks it has its own routines for
// (KALON1's save hook).
#pragma once

// Installs every framework hook:
//   chaining state   mask-state value 5 (screen_install_hooks)
//   choice lists     the text routines' and the event reader's view of the
//                    open list (lmpull_install_hooks)
//   mask reader      the table window (tabini) and the key wait of a
//                    message block (Lmtama)
//   input loop       the save hook (Ippa) and menu command 119 (the project
//                    dialog and the switch)
void install_program_hooks();
