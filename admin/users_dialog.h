#pragma once

#include "admin/user_accounts.h"

#include <QDialog>
#include <array>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QTabWidget;
class QTableWidget;

namespace vd {

class Prompter;

// The user window "用户权限设置" (`Tsetup`): the list of users, and one
// operation at a time chosen with `rg1`: adding a user, deleting the selected
// one, changing a password, setting an ordinary user's rights. The rules live
// in UserAccounts.
class UsersDialog : public QDialog {
    Q_OBJECT
public:
    enum class Operation { Add = 0, Delete, ChangePassword, Rights, Welcome };

    UsersDialog(Database& dm, Prompter& prompter, const Session& session, QWidget* parent = nullptr);

    // Empties every box, reloads the list and shows the welcome page.
    void prepare();
    void choose(Operation operation);
    void selectRow(int row);

    // The buttons.
    void saveUser();      // "保存信息" of "用户信息设置"
    void saveRights();    // "保存信息" of "用户权限设置"
    void confirmDelete(); // "确定删除"
    void cancelDelete();  // "取消"

private:
    void reloadUsers();
    void showUserOfRow(int row);
    void focus(UserAccounts::Focus focus);

    Prompter& prompter_;
    Session session_;
    UserAccounts accounts_;
    std::vector<UserAccount> users_;
    Operation operation_ = Operation::Welcome;

    QTableWidget* list_ = nullptr;
    QButtonGroup* operations_ = nullptr;
    QTabWidget* pages_ = nullptr;
    QLineEdit* nameEdit_ = nullptr;
    QLabel* passwordLabel_ = nullptr;
    QLineEdit* passwordEdit_ = nullptr;
    QLabel* newPasswordLabel_ = nullptr;
    QLineEdit* newPasswordEdit_ = nullptr;
    QComboBox* kindBox_ = nullptr;
    QLabel* adminPasswordLabel_ = nullptr;
    QLineEdit* adminPasswordEdit_ = nullptr;
    QLineEdit* rightsNameEdit_ = nullptr;
    QLineEdit* rightsKindEdit_ = nullptr;
    std::array<QCheckBox*, 14> rightBoxes_{};
    QGroupBox* deleteGroup_ = nullptr;
    QLineEdit* deletePasswordEdit_ = nullptr;
};

} // namespace vd
