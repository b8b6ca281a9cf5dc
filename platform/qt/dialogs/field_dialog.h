// The frame of every dialog widget: the fields it shows, the logic that its
// controls run, and the buttons with their texts from platform/res. A
// control used (a button pressed, a selection changed by the user) takes
// the user's input into the fields, runs the logic and, while the logic
// keeps the dialog open, shows the fields again; otherwise the dialog ends
// with the logic's end code. Without a logic a button ends the dialog with
// its id. Esc and the close button of the frame are control 2.
//
// Every control's object name is its id ("1010"), the dialog's
// "dialog<id>", so that tests and accessibility tools find them.
#pragma once

#include <QDialog>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/qwin/shell.h"

class QComboBox;
class QLabel;
class QPushButton;
class QString;

class FieldDialog : public QDialog {
public:
    FieldDialog(int32_t id, std::vector<std::string>& fields, DialogLogic* logic, QWidget* parent);

    // Shows the fields, runs the dialog modally and returns its end code.
    int32_t run();

    // Field i as a text ("" when the dialog has fewer fields).
    QString field(std::size_t i) const;
    void set_field(std::size_t i, const QString& text);

protected:
    // Fields to widgets and back.
    virtual void show_fields() = 0;
    virtual void take_fields() = 0;

    // Control id was used.
    void use(int32_t control);
    // A button of the dialog with its text, running its control.
    QPushButton* button(int32_t control);
    // The text of a control (platform/res); a label is -control.
    QString text(int32_t control) const;
    QLabel* label(int32_t control) const;
    // The entries of a combo box from a list field; the entry whose key
    // (field keys, one a line; with by_index the entry's index from 0)
    // equals field chosen is selected, none when no key does.
    static constexpr std::size_t by_index = static_cast<std::size_t>(-1);
    void fill_combo(QComboBox* combo, std::size_t entries, std::size_t keys, std::size_t chosen);
    // The key of the entry a combo box shows ("" when none).
    static QString combo_key(const QComboBox* combo);

    void reject() override;

    int32_t id_;
    std::vector<std::string>& fields_;
    DialogLogic* logic_;
    bool showing_ = false;  // set while show_fields runs: its changes are no controls used
};
