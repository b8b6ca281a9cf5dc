// The screen routines of the thermal units. The units of programs/thermal
// hold no screen code; where a rule or a row routine shows something
// (Kpdick's values, the component list's columns and buttons) it goes
// through a hook that does nothing by default. A thermal program's entry
// calls install_thermal_screen_hooks() after install_program_hooks(), and
// the hooks draw on the cell screen:
//   rule_screen_hook       Fnw: the text at its cell in colours 1 on 2
//   row_screen().mask_text the lines of the current mask (msktxt)
//   row_screen().print     Lmprin mode 0: the text in colour numbers fg on bg
//   row_screen().button    Lmknop
//   row_screen().get_state / put_state   the mask-state items (Lmgpma)
#pragma once

void install_thermal_screen_hooks();
