#pragma once

#include <QDialog>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace vd {

class Prompter;

// The parameters screen "参数设置" (`Tmysetsys`): the system parameters of
// pubsinfo.ini. On a database server the backup options are off: the server is
// backed up by its own means.
class ParametersScreen : public QWidget {
    Q_OBJECT
public:
    ParametersScreen(Prompter& prompter, bool databaseOnServer, QWidget* parent = nullptr);

    // Shows the saved parameters; the initial state when the file is missing.
    void load();
    void chooseFolder();      // the folder button
    void chooseDailyFolder(); // the daily backups' folder button
    void save();              // "保存参数"

private:
    Prompter& prompter_;
    QCheckBox* prtpos_ = nullptr;
    QCheckBox* mdbback_ = nullptr;
    QCheckBox* rejifen_ = nullptr;
    QCheckBox* passempty_ = nullptr;
    QCheckBox* showtip_ = nullptr;
    QCheckBox* myclear_ = nullptr;
    QComboBox* myday_ = nullptr;
    QDoubleSpinBox* getnum_ = nullptr;
    QDoubleSpinBox* addnum_ = nullptr;
    QLineEdit* path_ = nullptr;
    QPushButton* folderButton_ = nullptr;
    QLineEdit* autopath_ = nullptr;
    QPushButton* autopathButton_ = nullptr;
};

// The shop information window "用户基本信息" (`TForm2`): softinfo.ini.
class ShopInfoDialog : public QDialog {
    Q_OBJECT
public:
    explicit ShopInfoDialog(Prompter& prompter, QWidget* parent = nullptr);

    void load();
    void save(); // "保存"

private:
    Prompter& prompter_;
    QLineEdit* name_ = nullptr;
    QLineEdit* tel_ = nullptr;
    QLineEdit* address_ = nullptr;
    QPlainTextEdit* description_ = nullptr;
    QLineEdit* account_ = nullptr;
};

} // namespace vd
