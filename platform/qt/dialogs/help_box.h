// The help dialog box (109, 116): the lines of help text in a fixed-pitch
// font with the line-drawing characters, of the size of the resolution class
// (font_width by font_height pixels a character, line i at cell_height * i),
// the picture image at its place, and button 1008 centred below the text and
// the picture, never over them. The box's client area lies at (x, y) of the
// parent's client area; it is at least width by height and grows to hold the
// text, the picture and the button row.
#pragma once

#include <QDialog>

#include "platform/qwin/shell.h"

// The size of the client area for a request and a button of button_height:
// the text and the picture, then the button row (half a button's height
// above and below the button).
QSize help_box_client_size(const HelpBoxRequest& request, int button_height);

// Shows the box modally; returns help_box_button or 2 (Esc, the close
// button).
int32_t run_help_box_widget(QWidget* parent, const HelpBoxRequest& request);
