#pragma once

#include "admin/database_maintenance.h"

#include <QDialog>

class QDateTimeEdit;
class QLabel;
class QLineEdit;
class QProgressBar;
class QTableWidget;

namespace vd {

class Clock;
class Prompter;

// The backup and restore window "数据库备份恢复系统" (`Tmyback`).
class BackupDialog : public QDialog {
    Q_OBJECT
public:
    BackupDialog(Database& dm, Prompter& prompter, const Clock& clock, QWidget* parent = nullptr);

    void chooseFolder();      // "选择存放目录"
    void startBackup();       // "开始备份数据库"
    void chooseOldDatabase(); // "选择旧数据文件"
    void startRestore();      // "开始恢复数据库"
    // Lists the automatic daily copies again, the newest first.
    void listDailyCopies();

    DatabaseBackup& service() { return backup_; }

signals:
    // The live data was replaced: every open screen shows data that is gone.
    void restored();

private:
    Prompter& prompter_;
    const Clock& clock_;
    DatabaseBackup backup_;
    QLineEdit* target_ = nullptr;
    QLineEdit* source_ = nullptr;
    QTableWidget* dailyCopies_ = nullptr;
};

// The data clearing window "数据清理" (`Tmyclear`).
class ClearDataDialog : public QDialog {
    Q_OBJECT
public:
    ClearDataDialog(Database& dm, Prompter& prompter, const Clock& clock, QWidget* parent = nullptr);

    void setBefore(const QDateTime& moment);
    void startClearing(); // "开始清理"

private:
    // Shows the moment of a clearing left unfinished, if any, and offers it.
    void showPending();

    Prompter& prompter_;
    HistoryClearing clearing_;
    QDateTimeEdit* before_ = nullptr;
    QLabel* pendingNote_ = nullptr;
    QProgressBar* progress_ = nullptr;
};

} // namespace vd
