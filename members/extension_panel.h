#pragma once

#include "members/field_dictionary.h"
#include "members/member_rules.h"

#include <QDate>
#include <QFont>
#include <QStringList>
#include <QWidget>
#include <optional>
#include <vector>

class QLabel;

namespace vd {

class Row;

// The content of the member form's scroll box "扩展信息": one caption label and
// one input control per extension field, placed by the rules of
// members/extension_layout.h with the sizes of the real widgets and fonts, and
// placed again whenever the box changes width.
class ExtensionPanel : public QWidget {
    Q_OBJECT
public:
    explicit ExtensionPanel(QWidget* parent = nullptr);

    // The caption font: 宋体, 10 points, no style.
    static QFont labelFont();

    // Destroys every control and builds the fields: a memo with a vertical
    // scroll bar for "M", a date picker (set to `today`) for "D", an editable
    // drop-down list for a field that has `choices`, otherwise a one-line text
    // field; text fields and drop-down lists of type "C" take at most `len`
    // characters. `choices` is indexed like `fields`.
    void build(const std::vector<ExtensionField>& fields,
               const std::vector<std::optional<QStringList>>& choices, const QDate& today);
    // Destroys every control.
    void clearFields();

    // Empties the one-line text fields and memos.
    void clearInputs();
    // Fills each described field from the member row: texts and memos with
    // the text, dates with the date, numbers with their value (fractions
    // included). A value that is missing or cannot be read leaves the control
    // as it is.
    void fill(const Row& member);
    // What the controls hold, indexed like the fields.
    std::vector<ExtensionInput> inputs() const;
    void setReadOnly(bool readOnly);

    const std::vector<ExtensionField>& fields() const { return fields_; }
    const std::vector<QLabel*>& labels() const { return labels_; }
    const std::vector<QWidget*>& controls() const { return controls_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void relayout();

    std::vector<ExtensionField> fields_;
    std::vector<QLabel*> labels_;    // the caption labels, indexed like the fields
    std::vector<QWidget*> controls_; // the input controls, indexed like the fields
};

} // namespace vd
