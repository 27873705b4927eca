#pragma once

#include <QDate>
#include <QDateTime>

// Today and now, injectable: serial numbers, birthdays, reminders, expiry and
// statistics periods all depend on them.
namespace vd {

class Clock {
public:
    virtual ~Clock() = default;
    virtual QDateTime now() const = 0;
    QDate today() const { return now().date(); }
};

class SystemClock final : public Clock {
public:
    QDateTime now() const override { return QDateTime::currentDateTime(); }
};

// A clock that stands still until it is set (tests, demo data).
class FixedClock final : public Clock {
public:
    explicit FixedClock(QDateTime time) : time_(std::move(time)) {}
    QDateTime now() const override { return time_; }
    void set(const QDateTime& time) { time_ = time; }

private:
    QDateTime time_;
};

} // namespace vd
