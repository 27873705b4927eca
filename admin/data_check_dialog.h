#pragma once

#include "admin/data_check.h"

#include <QDialog>

class QPlainTextEdit;

namespace vd {

class Prompter;

// The administrator's "数据检查" window: runs the data check on request and
// lists what it found, one violation a line, with the card and serial number.
class DataCheckDialog : public QDialog {
    Q_OBJECT
public:
    DataCheckDialog(Database& dm, Prompter& prompter, QWidget* parent = nullptr);

    void startCheck(); // "开始检查"

private:
    Database& dm_;
    Prompter& prompter_;
    QPlainTextEdit* result_ = nullptr;
};

} // namespace vd
