/*
 * Builds the extension-field controls of the member form, places them and moves values between
 * them and a member row. build() creates one label and one control per field and keeps them in
 * labels_ and controls_ at the same index as fields_; build() and clearFields() fill or clear the
 * three vectors together, which keeps them the same length. relayout() passes each label and
 * control pair through measure(), hands the measures and the panel's width to
 * layout::layoutFields, and applies the returned rectangles; resizeEvent repeats this on each
 * resize. fill() writes a row into the controls, and inputs() reads them back through textOf().
 */
#include "members/extension_panel.h"

#include "data/row.h"
#include "members/extension_layout.h"
#include "util/values.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <algorithm>

namespace vd {

namespace {

// Preferred width of a one-line text field; the layout may shrink it down to kMinTextWidth when a
// row is short of room.
constexpr int kTextWidth = 120;
// Smallest width given to drop-down lists and date pickers, and the fixed width a memo starts from
// before the layout widens it.
constexpr int kListWidth = 100;
constexpr int kMinTextWidth = 60;

// Puts a text into a line edit without cutting it: a stored value longer than
// the field's length keeps all its characters.
void setWholeText(QLineEdit* edit, const QString& text) {
    // QLineEdit::setText cuts text to maxLength, so the limit is raised first. Example: a field of
    // len 10 holding a 14-character stored value gets maxLength 14 and shows all 14 characters.
    if (text.size() > edit->maxLength())
        edit->setMaxLength(int(text.size()));
    edit->setText(text);
}

// A date picker is neither a line edit, a list nor a memo, so it yields an empty text here;
// inputs() adds its date separately.
QString textOf(const QWidget* control) {
    if (const auto* edit = qobject_cast<const QLineEdit*>(control))
        return edit->text();
    if (const auto* list = qobject_cast<const QComboBox*>(control))
        return list->currentText();
    if (const auto* memo = qobject_cast<const QPlainTextEdit*>(control))
        return memo->toPlainText();
    return {};
}

// Label size is taken from its text and font. Control size depends on its type: a memo starts at
// 100 by kMemoHeight; dates and lists cannot shrink below the width they get; text fields prefer
// 120 but may shrink to 60.
layout::FieldMeasure measure(const ExtensionField& field, const QLabel* label, const QWidget* control) {
    layout::FieldMeasure m;
    m.memo = field.kind() == ExtensionField::Kind::Memo;
    m.wide = field.wide();
    const QFontMetrics metrics(label->font());
    // Each dimension takes the larger of the widget's size hint and the measured text, so neither
    // source can give the label less room than the other.
    m.label = QSize(std::max(label->sizeHint().width(), metrics.horizontalAdvance(label->text())),
                    std::max(label->sizeHint().height(), metrics.height()));
    const int height = control->sizeHint().height();
    if (m.memo) {
        m.control = QSize(kListWidth, layout::kMemoHeight);
        m.minControlWidth = kListWidth;
    } else if (qobject_cast<const QDateEdit*>(control)) {
        const int width = std::max(kListWidth, control->sizeHint().width());
        m.control = QSize(width, height);
        m.minControlWidth = width;
    } else if (qobject_cast<const QComboBox*>(control)) {
        // The minimum hint, not the preferred one, so a list with long item texts does not claim
        // its widest item. Example: a minimum hint of 80 still gets 100.
        const int width = std::max(kListWidth, control->minimumSizeHint().width());
        m.control = QSize(width, height);
        m.minControlWidth = width;
    } else {
        m.control = QSize(kTextWidth, height);
        m.minControlWidth = kMinTextWidth;
    }
    return m;
}

} // namespace

ExtensionPanel::ExtensionPanel(QWidget* parent) : QWidget(parent) {}

QFont ExtensionPanel::labelFont() {
    return QFont(QStringLiteral("宋体"), 10);
}

// The panel created and parented these widgets and deletes them here. Resetting the minimum size
// lets the scroll box shrink once the fields are gone.
void ExtensionPanel::clearFields() {
    for (QLabel* label : labels_)
        delete label;
    for (QWidget* control : controls_)
        delete control;
    labels_.clear();
    controls_.clear();
    fields_.clear();
    setMinimumSize(0, 0);
}

void ExtensionPanel::build(const std::vector<ExtensionField>& fields,
                           const std::vector<std::optional<QStringList>>& choices, const QDate& today) {
    // Clearing first lets build() run again without leaving the previous widgets behind.
    clearFields();
    fields_ = fields;
    for (std::size_t i = 0; i < fields_.size(); ++i) {
        const ExtensionField& field = fields_[i];
        auto* label = new QLabel(field.caption(), this);
        label->setObjectName(QStringLiteral("label_") + field.name);
        label->setFont(labelFont());
        label->setWordWrap(false);
        // Only a "C" field with a positive length is capped. Numbers, dates, memos and undescribed
        // fields, whose len is 0, take any length.
        const bool limited = trimmed(field.ctype).toUpper() == QLatin1String("C") && field.len > 0;
        QWidget* control = nullptr;
        // The switch covers all four Kind values, so control is set for every field by the time
        // its name is set below.
        switch (field.kind()) {
        case ExtensionField::Kind::Memo: {
            auto* memo = new QPlainTextEdit(this);
            memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
            control = memo;
            break;
        }
        case ExtensionField::Kind::Date: {
            auto* date = new QDateEdit(today, this);
            date->setDisplayFormat(QString::fromLatin1(kDateFormat));
            date->setCalendarPopup(true);
            control = date;
            break;
        }
        case ExtensionField::Kind::Text:
        case ExtensionField::Kind::Number:
            // choices may be shorter than fields; a missing or empty entry gives a plain line
            // edit.
            if (i < choices.size() && choices[i]) {
                auto* list = new QComboBox(this);
                list->setEditable(true);
                // Typed text stays as the edit text and is never added to the list; index -1 then
                // starts the list blank rather than at its first choice.
                list->setInsertPolicy(QComboBox::NoInsert);
                list->addItems(*choices[i]);
                list->setCurrentIndex(-1);
                if (limited)
                    list->lineEdit()->setMaxLength(field.len);
                control = list;
            } else {
                auto* edit = new QLineEdit(this);
                if (limited)
                    edit->setMaxLength(field.len);
                control = edit;
            }
            break;
        }
        control->setObjectName(field.name);
        labels_.push_back(label);
        controls_.push_back(control);
        // Children added to a panel that is already visible stay hidden until shown.
        label->show();
        control->show();
    }
    relayout();
}

void ExtensionPanel::relayout() {
    std::vector<layout::FieldMeasure> measures;
    // The widest single field, with its label, smallest control and memo margin. Example: a
    // 40-pixel label and a 60-pixel text field need 5 + 40 + 8 + 60 + 20 = 133.
    int required = 0;
    for (std::size_t i = 0; i < fields_.size(); ++i) {
        measures.push_back(measure(fields_[i], labels_[i], controls_[i]));
        const layout::FieldMeasure& m = measures.back();
        required = std::max(required, layout::kLeft + m.label.width() + layout::kGap + m.minControlWidth +
                                          layout::kMemoRightMargin);
    }
    const layout::ExtensionLayout placed = layout::layoutFields(measures, width());
    for (std::size_t i = 0; i < fields_.size(); ++i) {
        labels_[i]->setGeometry(placed.places[i].label);
        controls_[i]->setGeometry(placed.places[i].control);
    }
    // With this minimum width the scroll box scrolls sideways rather than letting the layout cut a
    // field.
    setMinimumSize(required, placed.content.height());
}

void ExtensionPanel::resizeEvent(QResizeEvent* event) {
    // The base class runs first, so width() already holds the new width when relayout() uses it.
    QWidget::resizeEvent(event);
    relayout();
}

// A drop-down list fails the QLineEdit cast, so lists and date pickers keep their contents.
void ExtensionPanel::clearInputs() {
    for (QWidget* control : controls_) {
        if (auto* edit = qobject_cast<QLineEdit*>(control))
            edit->clear();
        else if (auto* memo = qobject_cast<QPlainTextEdit*>(control))
            memo->clear();
    }
}

void ExtensionPanel::fill(const Row& member) {
    for (std::size_t i = 0; i < fields_.size(); ++i) {
        const ExtensionField& field = fields_[i];
        // Undescribed fields and columns the row does not have leave their controls untouched.
        if (!field.described() || !member.has(field.name))
            continue;
        QWidget* control = controls_[i];
        if (auto* date = qobject_cast<QDateEdit*>(control)) {
            // An unreadable date leaves the picker at the date it holds, which after build() is
            // today.
            if (const QDate value = member.date(field.name); value.isValid())
                date->setDate(value);
            continue;
        }
        QString text = member.text(field.name);
        if (field.kind() == ExtensionField::Kind::Number) {
            bool ok = false;
            // A null or non-numeric value skips the field; otherwise the value is rewritten
            // through plainNumber.
            const double value = member.value(field.name).toDouble(&ok);
            if (member.isNull(field.name) || !ok)
                continue;
            text = plainNumber(value);
        }
        if (auto* edit = qobject_cast<QLineEdit*>(control)) {
            setWholeText(edit, text);
        } else if (auto* list = qobject_cast<QComboBox*>(control)) {
            // Writing to the list's own edit shows a stored value even when it is not among the
            // choices.
            setWholeText(list->lineEdit(), text);
        } else if (auto* memo = qobject_cast<QPlainTextEdit*>(control)) {
            memo->setPlainText(text);
        }
    }
}

std::vector<ExtensionInput> ExtensionPanel::inputs() const {
    std::vector<ExtensionInput> out;
    for (std::size_t i = 0; i < fields_.size(); ++i) {
        // A date field carries an empty text here and gets its date just below.
        ExtensionInput input{fields_[i], textOf(controls_[i]), {}};
        if (const auto* date = qobject_cast<const QDateEdit*>(controls_[i]))
            input.date = date->date();
        out.push_back(input);
    }
    return out;
}

// Line edits, date pickers and memos become read-only; anything else, which here means a drop-down
// list, is disabled instead.
void ExtensionPanel::setReadOnly(bool readOnly) {
    for (QWidget* control : controls_) {
        if (auto* edit = qobject_cast<QLineEdit*>(control))
            edit->setReadOnly(readOnly);
        else if (auto* date = qobject_cast<QDateEdit*>(control))
            date->setReadOnly(readOnly);
        else if (auto* memo = qobject_cast<QPlainTextEdit*>(control))
            memo->setReadOnly(readOnly);
        else
            control->setEnabled(!readOnly);
    }
}

} // namespace vd
