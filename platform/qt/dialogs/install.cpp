#include "platform/qt/dialogs/install.h"

// No dialog widget is registered yet: every dialog shows the box that says
// it is not there.
void install_qt_dialogs() {}
