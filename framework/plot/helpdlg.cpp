#include "framework/plot/helpdlg.h"

void help_dialog_reset() {}
