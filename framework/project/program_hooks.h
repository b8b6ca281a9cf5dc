// The one place where a program start puts the real routines into the
// framework's hooks. A hook lets a lower layer call a routine of a higher one
// (the file layer's chain end tells the screen that the masks are done, the
// input loop runs the save hook and the project dialog, the mask reader
// builds the table window); its default does nothing, so that every layer
// can be tested on its own. It lies on top of every framework library
// (skd_framework), so it may name the routines of each. A program entry
// calls install_program_hooks() before anything else, then replaces the
// hooks it has its own routines for (KALON1's save hook).
#pragma once

// Installs every framework hook:
//   chaining state   mask-state value 5 (screen_install_hooks)
//   choice lists     the text routines' and the event reader's view of the
//                    open list (lmpull_install_hooks)
//   mask reader      the table window (tabini), the key wait of a
//                    message block (Lmtama) and the picture block's viewer
//                    (ShowPicture)
//   help texts       the help dialog and the picture viewer of Lmhelp
//                    (plot_help_dialog)
//   input loop       the save hook (Ippa) and menu command 119 (the project
//                    dialog and the switch); the rebind command writes the
//                    bind table back (Lbakt 3); the text of a taken-over
//                    load in dialog 122 (Lwwert)
//   field input      the position choice list (Lmlast) and the free
//                    reference numbers of the bind table (Numfre)
//   menu             item 120 grey until a bind table is read
//   position store   the description editor (Dat0e's screen) and the
//                    messages of masks 400 and -401 of "..\horz.msk"
//   about box        omnilib's version reader (versv_record)
// Hooks whose real routine lies in the same or a lower layer have it as
// their default and need no installing: the progress window of a batch run
// (the mask screen), the name field of the take-over (Lmtief), the end of
// a table's fields (Endc), the clean-up (Endmsk). The position store's
// screens are the exception: its defaults draw nothing, so that the store
// runs without a screen and without mask files.
//
// The window system (WindowSetup) is the program entry's, which sets it
// when it opens the window. The thermal units'
// screen hooks (row_screen, rule_screen_hook) belong to the program whose
// screens they draw, which installs them after this routine.
void install_program_hooks();
