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

} // namespace vd
