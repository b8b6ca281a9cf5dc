// The widgets of the numbered dialogs (fields and controls in
// platform/qwin/shell.h).
#include <QButtonGroup>
#include <QComboBox>
#include <QFontDatabase>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "platform/qt/dialogs/field_dialog.h"
#include "platform/qt/dialogs/help_box.h"
#include "platform/qt/dialogs/registry.h"
#include "platform/res/res.h"

namespace {

// A row of buttons, right-aligned.
QHBoxLayout* button_row(std::initializer_list<QPushButton*> buttons) {
    auto* row = new QHBoxLayout;
    // The stretch takes all spare width, which pushes the buttons to the right. The row has no
    // parent yet; the addLayout call of the caller gives it one.
    row->addStretch(1);
    for (QPushButton* b : buttons) row->addWidget(b);
    return row;
}

// Made empty: show_fields puts the text in, each time the fields are shown. The control's id
// serves as object name, and the text can be selected for copying.
QLabel* value_label(int32_t control) {
    auto* l = new QLabel;
    l->setObjectName(QString::number(control));
    l->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return l;
}

// 103: the program title, the version record of the program.
class AboutDialog : public FieldDialog {
public:
    using FieldDialog::FieldDialog;
    void build() {
        auto* v = new QVBoxLayout(this);
        title_ = value_label(1000);
        QFont f = title_->font();
        f.setBold(true);
        // Scaled from the default font so that the title follows the user's setting: 10 points
        // become 13.
        f.setPointSizeF(f.pointSizeF() * 1.3);
        title_->setFont(f);
        v->addWidget(title_);
        v->addWidget(new QLabel(text(res_about_line)));
        auto* form = new QFormLayout;
        // Values 1001 to 1003, each beside the label text stored under the negative id.
        for (int32_t c = 0; c < 3; ++c) {
            values_[c] = value_label(1001 + c);
            form->addRow(label(1001 + c), values_[c]);
        }
        v->addLayout(form);
        QPushButton* ok = button(1);
        ok->setDefault(true);
        v->addLayout(button_row({ok}));
    }

protected:
    void show_fields() override {
        title_->setText(field(3));
        // The parameter is the program's number less 64 ("Q.407": 343).
        bool number = false;
        // toInt clears number for an empty or non-numeric field, and such a field is then shown as
        // it stands instead of as 0 + 64.
        const int parameter = field(0).toInt(&number);
        values_[0]->setText(number ? QString::number(parameter + 64) : field(0));
        // Fields 1 and 2 go to controls 1002 and 1003; the title above them is field 3.
        for (std::size_t c = 1; c < 3; ++c) values_[c]->setText(field(c));
    }
    // Nothing here can be edited, so the caller's fields stay as they came.
    void take_fields() override {}

private:
    QLabel* title_ = nullptr;
    QLabel* values_[3] = {};
};

// 112: the question of the temporary save.
class TemporarySaveDialog : public FieldDialog {
public:
    using FieldDialog::FieldDialog;
    void build() {
        auto* v = new QVBoxLayout(this);
        v->addWidget(new QLabel(text(res_temporary_save_text)));
        QPushButton* save = button(1);
        // button switches autoDefault off, so Enter presses a button only where a dialog names its
        // default.
        save->setDefault(true);
        v->addLayout(button_row({save, button(2)}));
    }

protected:
    void show_fields() override {}
    void take_fields() override {}
};

// 113: the project of the window; button 3 opens 114 on top.
class ProjectDialogWidget : public FieldDialog {
public:
    using FieldDialog::FieldDialog;
    void build() {
        auto* v = new QVBoxLayout(this);
        auto* form = new QFormLayout;
        drive_ = value_label(1010);
        name_ = value_label(1009);
        // Room for about 38 characters of average width, taken as three quarters of an M.
        // Multiplying before dividing keeps the integer rounding small: with an M of 10 pixels,
        // 380 * 3 / 4 = 285.
        name_->setMinimumWidth(name_->fontMetrics().horizontalAdvance(QString(38, 'M')) * 3 / 4);
        form->addRow(label(1010), drive_);
        form->addRow(label(1009), name_);
        v->addLayout(form);
        ok_ = button(1);
        change_ = button(3);
        v->addLayout(button_row({ok_, button(2), change_}));
    }

protected:
    // Runs again whenever the logic keeps the dialog open, so a project changed through button 3
    // shows up here. Anything but "1" in field 2 disables that button.
    void show_fields() override {
        drive_->setText(field(0));
        name_->setText(field(1));
        change_->setEnabled(field(2) == "1");
        // After the change the default is OK again.
        change_->setDefault(false);
        ok_->setDefault(true);
        // The button just pressed would otherwise keep the focus, and Space would press it again.
        ok_->setFocus();
    }
    void take_fields() override {}

private:
    QLabel* drive_ = nullptr;
    QLabel* name_ = nullptr;
    QPushButton* ok_ = nullptr;
    QPushButton* change_ = nullptr;
};

// 114: drives and the projects of the drive chosen.
class DrivesProjectsWidget : public FieldDialog {
public:
    using FieldDialog::FieldDialog;
    void build() {
        auto* v = new QVBoxLayout(this);
        auto* form = new QFormLayout;
        drives_ = new QComboBox;
        drives_->setObjectName("1010");
        projects_ = new QComboBox;
        projects_->setObjectName("1011");
        projects_->setMinimumContentsLength(38);
        form->addRow(label(1010), drives_);
        form->addRow(label(1011), projects_);
        v->addLayout(form);
        ok_ = button(1);
        ok_->setDefault(true);
        v->addLayout(button_row({ok_, button(2)}));
        // activated: the user's choice only, not the filling.
        connect(drives_, &QComboBox::activated, this, [this] { use(1010); });
        // currentIndexChanged also fires while show_fields clears and refills the box, hence the
        // test of showing_; show_fields sets the button itself once the list is complete. OK needs
        // a project selected.
        connect(projects_, &QComboBox::currentIndexChanged, this, [this] {
            if (!showing_) ok_->setEnabled(projects_->currentIndex() >= 0);
        });
    }

protected:
    void show_fields() override {
        // The drive entries "[-D-]" carry their letter as key.
        drives_->clear();
        int chosen = -1;
        for (const std::string& e : dialog_entries(fields_.size() > 2 ? fields_[2] : "")) {
            // "[-D-]" has 5 characters and its letter at index 2, so the key is "D". An entry of
            // another length gets an empty key.
            const QString letter = e.size() == 5 ? QString(QChar(e[2])) : QString();
            // The test for an empty field 0 keeps it from matching entries with an empty key.
            // count() is taken before addItem, so it is the index the entry is about to get.
            if (!field(0).isEmpty() && letter == field(0)) chosen = drives_->count();
            drives_->addItem(QString::fromStdString(e), letter);
        }
        drives_->setCurrentIndex(chosen);
        // Field 3 holds the project names, field 4 their keys, field 1 the key to select. Without
        // a match the box shows no project and OK is disabled.
        fill_combo(projects_, 3, 4, 1);
        ok_->setEnabled(projects_->currentIndex() >= 0);
    }
    // Choosing a drive runs control 1010, which calls this first, so the logic finds the new
    // letter in field 0. A box with no selection stores an empty text.
    void take_fields() override {
        set_field(0, combo_key(drives_));
        set_field(1, combo_key(projects_));
    }

private:
    QComboBox* drives_ = nullptr;
    QComboBox* projects_ = nullptr;
    QPushButton* ok_ = nullptr;
};

// A label of 64 fixed-pitch characters.
QLabel* fixed_label(int32_t control, int32_t width) {
    QLabel* l = value_label(control);
    l->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    // Measured after setFont, since the width must come from the fixed-pitch font. There any
    // letter is as wide as an M, so width characters fit.
    l->setMinimumWidth(l->fontMetrics().horizontalAdvance(QString(width, 'M')));
    l->setFrameShape(QFrame::StyledPanel);
    return l;
}

// 122: the load of a bound number field; 1020 changes, 1021 removes it.
class LoadReferenceWidget : public FieldDialog {
public:
    using FieldDialog::FieldDialog;
    void build() {
        auto* v = new QVBoxLayout(this);
        auto* form = new QFormLayout;
        load_ = fixed_label(1025, res_load_text_width);
        form->addRow(label(1025), load_);
        v->addLayout(form);
        QPushButton* ok = button(1);
        ok->setDefault(true);
        // The ids 1020 and 1021 reach the logic like any button's; without a logic they become the
        // end code of the dialog.
        v->addLayout(button_row({ok, button(1020), button(1021)}));
    }

protected:
    void show_fields() override {
        // Replaces the title the constructor took from the resources. The load text below is cut
        // to the width that the label was measured for.
        setWindowTitle(field(1));
        load_->setText(field(2).left(res_load_text_width));
    }
    void take_fields() override {}

private:
    QLabel* load_ = nullptr;
};

// 900: the input of a batch run.
class InputListWidget : public FieldDialog {
public:
    using FieldDialog::FieldDialog;
    void build() {
        auto* v = new QVBoxLayout(this);
        head_ = value_label(1001);
        v->addWidget(head_);
        auto* form = new QFormLayout;
        name_ = new QLineEdit;
        name_->setObjectName("1002");
        // The limit applies to setText as well: a name of 20 characters is shown as its first 16,
        // and take_fields writes those 16 back.
        name_->setMaxLength(16);
        form->addRow(label(1002), name_);
        v->addLayout(form);
        QPushButton* ok = button(1);
        ok->setDefault(true);
        v->addLayout(button_row({ok, button(2)}));
    }

protected:
    void show_fields() override {
        // The heading is a stored format with field 0 filled in, so it is built at each showing
        // and not in build.
        const std::string_view format = res_dialog_text(id_, res_input_list_text);
        head_->setText(QString::fromStdString(res_fill(format, field(0).toStdString())));
        name_->setText(field(1));
    }
    void take_fields() override { set_field(1, name_->text()); }

private:
    QLabel* head_ = nullptr;
    QLineEdit* name_ = nullptr;
};

// 901: the load-transfer dialog.
class LoadTransferWidget : public FieldDialog {
public:
    using FieldDialog::FieldDialog;
    void build() {
        auto* v = new QVBoxLayout(this);
        from_position_ = new QRadioButton(text(res_lt_from_position));
        from_position_->setObjectName(QString::number(res_lt_from_position));
        fixed_ = new QRadioButton(text(res_lt_fixed_value));
        fixed_->setObjectName(QString::number(res_lt_fixed_value));
        // The group makes the two buttons exclusive by itself, wherever they sit in the layout;
        // the dialog owns it.
        auto* group = new QButtonGroup(this);
        group->addButton(from_position_);
        group->addButton(fixed_);
        v->addWidget(from_position_);
        none_ = new QLabel(text(res_lt_no_position));
        none_->setObjectName(QString::number(res_lt_no_position));
        v->addWidget(none_);
        auto* form = new QFormLayout;
        for (int32_t c = 0; c < 4; ++c) {
            combos_[c] = new QComboBox;
            combos_[c]->setObjectName(QString::number(1101 + c));
            combos_[c]->setMinimumContentsLength(24);
            form->addRow(label(1101 + c), combos_[c]);
        }
        v->addLayout(form);
        v->addWidget(fixed_);
        auto* values = new QFormLayout;
        factor_ = new QLineEdit;
        factor_->setObjectName("1105");
        value_ = new QLineEdit;
        value_->setObjectName("1106");
        values->addRow(label(1106), value_);
        values->addRow(label(1105), factor_);
        v->addLayout(values);
        QPushButton* ok = button(1);
        ok->setDefault(true);
        v->addLayout(button_row({ok, button(2)}));
        // Controls 1101 to 1103 run the logic at a choice by the user. The last box, 1104, has no
        // connection; its selection is picked up by the next take_fields.
        for (int32_t c = 0; c < 3; ++c) {
            connect(combos_[c], &QComboBox::activated, this, [this, c] { use(1101 + c); });
        }
        // One connection covers both buttons: they exclude each other, so choosing fixed_ toggles
        // from_position_ too.
        connect(from_position_, &QRadioButton::toggled, this, [this] { enable(); });
    }

protected:
    void show_fields() override {
        // Anything but "2", an empty field included, means from_position_. Both calls are needed:
        // a checked button of an exclusive group can't be unchecked directly, only by checking the
        // other one.
        from_position_->setChecked(field(0) != "2");
        fixed_->setChecked(field(0) == "2");
        factor_->setText(field(1));
        value_->setText(field(2));
        // The first box has keys of its own in field 8; the other three use the index. So "2" in
        // field 5 selects the third line of field 10.
        fill_combo(combos_[0], 7, 8, 3);
        fill_combo(combos_[1], 9, by_index, 4);
        fill_combo(combos_[2], 10, by_index, 5);
        fill_combo(combos_[3], 11, by_index, 6);
        // Has to follow the filling, because enable looks at the number of entries in the first
        // box. A toggle above may have run it with the old contents.
        enable();
    }
    void take_fields() override {
        set_field(0, fixed_->isChecked() ? "2" : "1");
        set_field(1, factor_->text());
        set_field(2, value_->text());
        // Keys go to fields 3 to 6, where show_fields looks for the selection. Disabled boxes are
        // stored too, so switching to the fixed value doesn't lose the choice.
        for (std::size_t c = 0; c < 4; ++c) set_field(3 + c, combo_key(combos_[c]));
    }

private:
    // With no entry in the first box from_position_ can't be chosen and none_ explains why. The
    // factor isn't touched, so it can be edited with either button.
    void enable() {
        const bool any = combos_[0]->count() > 0;
        from_position_->setEnabled(any);
        none_->setVisible(!any);
        for (QComboBox* c : combos_) c->setEnabled(any && from_position_->isChecked());
        value_->setEnabled(fixed_->isChecked());
    }

    QRadioButton* from_position_ = nullptr;
    QRadioButton* fixed_ = nullptr;
    QLabel* none_ = nullptr;
    QComboBox* combos_[4] = {};
    QLineEdit* factor_ = nullptr;
    QLineEdit* value_ = nullptr;
};

// Makes the function that runs one dialog of class W. build must come before run, whose
// show_fields uses the widgets that build creates. The dialog lives on the stack and takes its
// child widgets with it; results remain in the caller's fields.
template <typename W>
DialogWidget widget_of() {
    return [](QWidget* parent, int32_t id, std::vector<std::string>& fields, DialogLogic* logic) {
        W w(id, fields, logic, parent);
        w.build();
        return w.run();
    };
}

}  // namespace

// The help box is registered as a plain function, since it shows a request and has no fields to
// exchange.
void register_skeldau_dialogs() {
    register_dialog_widget(dialog_about, widget_of<AboutDialog>());
    register_dialog_widget(dialog_temporary_save, widget_of<TemporarySaveDialog>());
    register_dialog_widget(dialog_project, widget_of<ProjectDialogWidget>());
    register_dialog_widget(dialog_drives_projects, widget_of<DrivesProjectsWidget>());
    register_dialog_widget(dialog_load_reference, widget_of<LoadReferenceWidget>());
    register_dialog_widget(dialog_input_list, widget_of<InputListWidget>());
    register_dialog_widget(dialog_load_transfer, widget_of<LoadTransferWidget>());
    register_help_box_widget(run_help_box_widget);
}
