#pragma once

#include <QDialog>

class QLabel;

namespace vd {

class LunarCalendar;

// 万年历: a month view with each day's lunar date, the traditional festivals and
// the solar terms. It reads and writes nothing of the shop's data.
class CalendarWindow : public QDialog {
    Q_OBJECT
public:
    CalendarWindow(const QDate& today, QWidget* parent = nullptr);

private:
    void showDay(const QDate& date);

    LunarCalendar* calendar_;
    QLabel* solar_;
    QLabel* lunar_;
};

} // namespace vd
