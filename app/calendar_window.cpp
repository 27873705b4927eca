/*
 * Shows a month view drawn cell by cell, each with its day number above its lunar text, and two
 * labels above the view that describe the selected day. Both the cells and the labels get their
 * lunar data from lunarDay. Selecting a date calls showDay, which rewrites the labels.
 */
#include "calendar_window.h"

#include "lunar.h"

#include <QCalendarWidget>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace vd {

// A month view that writes the lunar day under each day number.
class LunarCalendar : public QCalendarWidget {
public:
    explicit LunarCalendar(QWidget* parent) : QCalendarWidget(parent) {
        setObjectName(QStringLiteral("calendar"));
        setLocale(QLocale(QLocale::Chinese, QLocale::China));
        setFirstDayOfWeek(Qt::Monday);
        setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
        setGridVisible(true);
        setMinimumSize(620, 440);
    }

protected:
    void paintCell(QPainter* painter, const QRect& rect, QDate date) const override {
        // save and restore keep the font and pen changes from carrying over into the next cell's
        // painting.
        painter->save();
        const bool selected = date == selectedDate();
        const bool inMonth = date.month() == monthShown();
        painter->fillRect(rect, selected ? QColor(0x7b, 0x4f, 0xa6) : QColor(Qt::white));
        const LunarDay lunar = lunarDay(date);
        QColor main = inMonth ? QColor(0x33, 0x33, 0x33) : QColor(0xbb, 0xbb, 0xbb);
        // Saturday and Sunday (dayOfWeek 6 and 7) are red only within the shown month. Selection
        // overrides every colour with white.
        if (inMonth && date.dayOfWeek() >= 6)
            main = QColor(0xc0, 0x39, 0x2b);
        if (selected)
            main = Qt::white;
        QFont f = painter->font();
        f.setPointSizeF(f.pointSizeF() * 1.25);
        f.setBold(true);
        painter->setFont(f);
        painter->setPen(main);
        // The cell is split into two halves. For a 60-pixel cell, the number sits at the bottom of
        // pixels 2 to 32 and the lunar text at the top of pixels 32 to 60.
        const QRect top(rect.left(), rect.top() + 2, rect.width(), rect.height() / 2);
        painter->drawText(top, Qt::AlignHCenter | Qt::AlignBottom, QString::number(date.day()));
        // This undoes the 1.25 enlargement and takes 0.85 of the base size, e.g. 10 pt gives a
        // 12.5 pt number and 8.5 pt lunar text.
        f.setPointSizeF(f.pointSizeF() / 1.25 * 0.85);
        f.setBold(false);
        painter->setFont(f);
        // A festival name turns the lunar line red. Outside the shown month the line is pale grey
        // regardless.
        QColor sub = lunar.festival.isEmpty() ? QColor(0x88, 0x88, 0x88) : QColor(0xc0, 0x39, 0x2b);
        if (!inMonth)
            sub = QColor(0xcc, 0xcc, 0xcc);
        if (selected)
            sub = Qt::white;
        painter->setPen(sub);
        const QRect bottom(rect.left(), rect.top() + rect.height() / 2 + 2, rect.width(),
                           rect.height() / 2 - 2);
        painter->drawText(bottom, Qt::AlignHCenter | Qt::AlignTop, lunar.cellText());
        // Today's frame is drawn last, so it sits over the fill whether or not the day is
        // selected.
        if (date == QDate::currentDate()) {
            painter->setPen(QPen(QColor(0xe6, 0x7e, 0x22), 2));
            painter->drawRect(rect.adjusted(1, 1, -2, -2));
        }
        painter->restore();
    }
};

CalendarWindow::CalendarWindow(const QDate& today, QWidget* parent)
    : QDialog(parent), calendar_(new LunarCalendar(this)), solar_(new QLabel(this)),
      lunar_(new QLabel(this)) {
    setObjectName(QStringLiteral("calendarWindow"));
    setWindowTitle(QStringLiteral("万年历"));
    auto* layout = new QVBoxLayout(this);
    solar_->setObjectName(QStringLiteral("solarText"));
    lunar_->setObjectName(QStringLiteral("lunarText"));
    QFont f = solar_->font();
    f.setPointSizeF(f.pointSizeF() * 1.3);
    f.setBold(true);
    solar_->setFont(f);
    layout->addWidget(solar_);
    layout->addWidget(lunar_);
    layout->addWidget(calendar_, 1);
    auto* close = new QPushButton(QStringLiteral("关闭"), this);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    layout->addWidget(close, 0, Qt::AlignRight);
    connect(calendar_, &QCalendarWidget::selectionChanged, this,
            [this] { showDay(calendar_->selectedDate()); });
    calendar_->setSelectedDate(today);
    // This direct call fills the labels even when setSelectedDate emits no selectionChanged, as
    // when today is already selected.
    showDay(today);
}

void CalendarWindow::showDay(const QDate& date) {
    // The array is indexed by dayOfWeek minus 1, since Qt counts Monday as 1 and Sunday as 7.
    static const char* weekdays[] = {"一", "二", "三", "四", "五", "六", "日"};
    solar_->setText(QStringLiteral("%1年%2月%3日 星期%4")
                        .arg(date.year())
                        .arg(date.month())
                        .arg(date.day())
                        .arg(QString::fromUtf8(weekdays[date.dayOfWeek() - 1])));
    const LunarDay lunar = lunarDay(date);
    // The year, month and day texts run together after 农历, and a festival name follows an
    // ideographic space.
    QString text = QStringLiteral("农历%1 %2%3").arg(lunar.year, lunar.month, lunar.day);
    if (!lunar.festival.isEmpty())
        text += QStringLiteral("　") + lunar.festival;
    lunar_->setText(text);
}

} // namespace vd
