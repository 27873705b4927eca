#pragma once

#include <QString>

class QDate;
class QDateEdit;
class QPushButton;
class QToolButton;
class QWidget;

namespace vd {

// The most characters a one-line field of a form takes: names, card numbers,
// codes, telephone and identity numbers. Far more than any of them needs, and
// short enough for every such text to fit an index entry of either database
// (PostgreSQL refuses an index entry of more than a few kilobytes).
inline constexpr int kLongestFieldText = 100;

// A push button found by `objectName`.
QPushButton* pushButton(const QString& objectName, const QString& caption, QWidget* parent);

// A text-only, flat tool button of a screen's tool row, found by `objectName`.
QToolButton* toolButton(const QString& objectName, const QString& caption, QWidget* parent);

// A date picker of a period ("yyyy-MM-dd", with a calendar), found by
// `objectName` (`rd1`, `rd2`).
QDateEdit* periodDateEdit(const QString& objectName, const QDate& day, QWidget* parent);

} // namespace vd
