#pragma once

#include "data/data_module.h"

#include <QWidget>

class QLabel;

namespace vd {

// A small window that says what the program waits for: another program's lock
// on the database ("数据库文件 … 正被其他收银台或程序使用，正在等待它完成……"),
// or the check of the database files. It closes when the wait is over.
//
// It lets Qt paint while the program waits, without delivering any input, so it
// is meant for the start of the program (opening, first administrator,
// sign-in), before any screen can run a query of its own.
class WaitNotice : public QWidget, public LockWaitObserver {
    Q_OBJECT
public:
    explicit WaitNotice(QWidget* parent = nullptr);

    void waiting(const QString& text) override;
    void waitOver() override;

private:
    QLabel* text_;
};

// Says what the program waits for (another counter's lock, the connection to
// the server being opened again) in a label of a window that is already
// shown, and gives the label its own text back when the wait is over. It
// paints at once instead of running the event loop, so that nothing else (a
// timer, a click) runs while a statement or a transaction waits: fit for the
// main window, whose screens run queries of their own.
class LabelWaitNotice : public LockWaitObserver {
public:
    explicit LabelWaitNotice(QLabel& label) : label_(label) {}

    void waiting(const QString& text) override;
    void waitOver() override;

private:
    QLabel& label_;
    QString ownText_;
    bool showing_ = false;
};

} // namespace vd
