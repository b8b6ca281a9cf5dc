/*
 * Runs the cycle between a dialog's fields and its widgets. run fills the widgets and starts the
 * modal loop; from then on use handles each control, taking the input, asking the logic and either
 * refilling the widgets or ending the loop. fields_ is a reference to the caller's vector, so it
 * must outlive the dialog, and changes stay in it even after a cancel.
 */
#include "platform/qt/dialogs/field_dialog.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>

#include "platform/res/res.h"

FieldDialog::FieldDialog(int32_t id, std::vector<std::string>& fields, DialogLogic* logic, QWidget* parent)
    : QDialog(parent), id_(id), fields_(fields), logic_(logic) {
    setObjectName(QString("dialog%1").arg(id));
    setWindowTitle(text(0));
    setModal(true);
}

int32_t FieldDialog::run() {
    showing_ = true;
    show_fields();
    showing_ = false;
    return exec();
}

QString FieldDialog::field(std::size_t i) const {
    return i < fields_.size() ? QString::fromStdString(fields_[i]) : QString();
}

void FieldDialog::set_field(std::size_t i, const QString& text) {
    // Writing past the end grows the list; fields skipped on the way become empty.
    if (fields_.size() <= i) fields_.resize(i + 1);
    fields_[i] = text.toStdString();
}

void FieldDialog::use(int32_t control) {
    // Filling the widgets can fire their change signals, which would take half-filled input back
    // into the fields.
    if (showing_) return;
    take_fields();
    const int32_t end = logic_ != nullptr ? logic_->control(control, fields_) : control;
    if (end == dialog_stays_open) {
        showing_ = true;
        show_fields();
        showing_ = false;
        return;
    }
    done(end);
}

QPushButton* FieldDialog::button(int32_t control) {
    auto* b = new QPushButton(text(control), this);
    b->setObjectName(QString::number(control));
    b->setAutoDefault(false);
    connect(b, &QPushButton::clicked, this, [this, control] { use(control); });
    return b;
}

QString FieldDialog::text(int32_t control) const {
    const std::string_view t = res_dialog_text(id_, control);
    return QString::fromUtf8(t.data(), static_cast<qsizetype>(t.size()));
}

QLabel* FieldDialog::label(int32_t control) const { return new QLabel(text(-control)); }

void FieldDialog::fill_combo(QComboBox* combo, std::size_t entries, std::size_t keys, std::size_t chosen) {
    combo->clear();
    const std::vector<std::string> list = dialog_entries(entries < fields_.size() ? fields_[entries] : "");
    const std::vector<std::string> key_list =
        dialog_entries(keys != by_index && keys < fields_.size() ? fields_[keys] : "");
    const std::string want = chosen < fields_.size() ? fields_[chosen] : std::string();
    int selected = -1;
    for (std::size_t i = 0; i < list.size(); ++i) {
        const std::string key = keys == by_index ? std::to_string(i) : (i < key_list.size() ? key_list[i] : "");
        combo->addItem(QString::fromStdString(list[i]), QString::fromStdString(key));
        // The first of several equal keys wins. A missing key counts as empty, so an empty wanted
        // key selects such an entry.
        if (key == want && selected < 0) selected = static_cast<int>(i);
    }
    combo->setCurrentIndex(selected);
}

QString FieldDialog::combo_key(const QComboBox* combo) {
    return combo->currentIndex() < 0 ? QString() : combo->currentData().toString();
}

// Goes through use, so the logic sees a cancel and may keep the dialog open.
void FieldDialog::reject() { use(box_cancel); }
