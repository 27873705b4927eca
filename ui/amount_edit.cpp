/*
 * A spin box for money amounts whose text-to-value and value-to-text conversions both go through
 * plain(). plain() strips brackets, commas and blanks and makes a bracketed figure negative, and
 * textFromValue() writes the figure back grouped and bracketed. validate() checks the overall
 * shape with a pattern first, then whether the stripped text parses. showStored() keeps the
 * unrounded figure next to the rounded one the box holds. Any edit or setAmount() drops it, so
 * storedAmount() returns it only while the box is untouched.
 */
#include "ui/amount_edit.h"

#include "util/values.h"

#include <QLineEdit>
#include <QLocale>
#include <QRegularExpression>
#include <cmath>

namespace vd {

namespace {

constexpr double kLimit = 1e13;

// The text without brackets, separators and blanks, negative when bracketed.
QString plain(const QString& text) {
    QString t = trimmed(text);
    const bool bracketed = t.startsWith(QLatin1Char('('));
    t.remove(QLatin1Char('(')).remove(QLatin1Char(')')).remove(QLatin1Char(',')).remove(QLatin1Char(' '));
    // A bracket adds a minus only once: "(12.00)" gives "-12.00" and "(-5)" stays "-5".
    return bracketed && !t.startsWith(QLatin1Char('-')) ? QLatin1Char('-') + t : t;
}

} // namespace

AmountEdit::AmountEdit(int decimals, QWidget* parent) : QDoubleSpinBox(parent) {
    setDecimals(decimals);
    setRange(-kLimit, kLimit);
    setButtonSymbols(QAbstractSpinBox::NoButtons);
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setCorrectionMode(QAbstractSpinBox::CorrectToPreviousValue);
    setKeyboardTracking(true);
    // A key typed into the box, even one that leaves the same figure, makes
    // the typed value the one to save.
    connect(lineEdit(), &QLineEdit::textEdited, this, [this] { stored_.reset(); });
}

void AmountEdit::setAmount(double value) {
    stored_.reset();
    setValue(roundHalfAway(value, decimals()));
}

void AmountEdit::showStored(double value) {
    setAmount(value);
    // Set after setAmount(), which clears stored_. With 2 decimals, showStored(1.2345) shows 1.23
    // while storedAmount() still gives 1.2345.
    stored_ = Stored{value, this->value()};
}

double AmountEdit::storedAmount() const {
    // Set to another figure meanwhile (setValue(), the arrow keys): that one counts.
    if (stored_ && value() == stored_->shown)
        return stored_->value;
    return value();
}

QString AmountEdit::textFromValue(double value) const {
    QLocale locale = QLocale::c();
    // QLocale::c() omits group separators by default, and the default options turn them back on,
    // so 1234.5 with 2 decimals reads "1,234.50".
    locale.setNumberOptions(QLocale::DefaultNumberOptions);
    const double rounded = roundHalfAway(value, decimals());
    const QString digits = locale.toString(std::abs(rounded), 'f', decimals());
    return rounded < 0 ? QLatin1Char('(') + digits + QLatin1Char(')') : digits;
}

double AmountEdit::valueFromText(const QString& text) const {
    return roundHalfAway(toNumber(plain(text)), decimals());
}

QValidator::State AmountEdit::validate(QString& text, int&) const {
    static const QRegularExpression shape(QStringLiteral("^\\s*\\(?\\s*-?[0-9,]*(\\.[0-9]*)?\\s*\\)?\\s*$"));
    if (!shape.match(text).hasMatch())
        return QValidator::Invalid;
    const QString t = plain(text);
    bool ok = false;
    const double value = t.toDouble(&ok);
    // The shape is right but there is no number yet, such as an empty box, "-" or "(": the
    // operator may still be typing.
    if (!ok)
        return QValidator::Intermediate;
    return std::abs(value) <= kLimit ? QValidator::Acceptable : QValidator::Invalid;
}

} // namespace vd
