#pragma once

#include "members/field_dictionary.h"
#include "members/member_rules.h"
#include "members/member_store.h"

#include <QByteArray>
#include <QDialog>
#include <functional>
#include <optional>
#include <vector>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QScrollArea;
class QTabWidget;
class QToolButton;

namespace vd {

class AmountEdit;
class Clock;
class DialogService;
class ExtensionPanel;
class LinkLabel;
class Prompter;
class Database;
struct ScreenContext;

// The member card form: adds members (a tab that stays open for the next
// one), changes a member, or shows one read-only. The opener sets the mode,
// prepares the form and, except when adding, reads the member:
//
//   MemberFormDialog form(dm, prompter, clock, dialogs, &session, parent);
//   form.setMode(kChangeMember);
//   form.prepare();
//   if (form.loadMember(card))
//       dialogs.run(form);
//
// which `openFor` does for an existing member.
//
// In the view modes every input is read-only and saving is refused with the
// mode's message. The signed-in user's rights decide what else the form lets
// through: the level dialog behind "设置等级" and a changed card balance each
// need their own right (no session, no rights). Database failures are shown
// with their own text and abandon the action.
class MemberFormDialog : public QDialog {
    Q_OBJECT
    // Read by the shell before it closes the form's tab.
    Q_PROPERTY(bool unsavedChanges READ hasUnsavedChanges)
public:
    MemberFormDialog(Database& dm, Prompter& prompter, const Clock& clock, DialogService& dialogs,
                     const Session* session, QWidget* parent = nullptr);
    ~MemberFormDialog() override;

    // Opens the form in `mode` on the member of `cardnum` and runs it; does
    // nothing for an empty card, and only says so for an unknown one.
    static void openFor(Database& dm, Prompter& prompter, const Clock& clock, DialogService& dialogs,
                        const Session* session, const QString& cardnum, int mode, QWidget* parent);

    int mode() const { return mode_; }
    // One of kAddMember, kChangeMember, kViewMember, kViewMemberOnly; set before prepare.
    void setMode(int mode) { mode_ = mode; }

    // Prepares the form for its mode: rebuilds the extension fields from the
    // dictionary, empties the text fields, sets the dates and loads the levels.
    void prepare();
    // Reads the extension fields of a table and builds their controls.
    void readExtensionFields(const QString& table);
    // Creates and places the extension controls in the scroll box "扩展信息".
    void buildExtensionControls();
    // Empties every one-line text field and memo, the extension fields included.
    void clearInputs();
    // Fills the level list from the level table.
    void loadLevelNames();
    // Reads a member into the form; false, after "无法找到该会员信息", when
    // the card number is unknown.
    bool loadMember(const QString& cardnum);
    // Shows the stored photo of a card; any failure leaves the box as it is.
    void loadPhoto(const QString& id);
    // An empty card password is allowed (setting passempty).
    bool emptyPasswordAllowed() const;
    // Points credited to the referrer of a new member (setting getnum).
    int referralPoints() const;

    // The extension fields of the open form.
    const std::vector<ExtensionField>& fields() const { return fields_; }
    // The photo the image box holds, as JPEG bytes.
    const std::optional<QByteArray>& photo() const { return photo_; }

    // The operator changed the form since it was prepared, loaded or saved.
    bool hasUnsavedChanges() const;

    // "新增会员": empties the form for the next member.
    void startNextMember();
    // "保存当前信息": checks and saves the member.
    void save();
    // "截入会员相片": loads a photo from a file chosen by the operator.
    void choosePhoto();
    // The birthday month changed: the day list follows it.
    void monthChanged();
    // "设置等级": the level dialog, for a user with its right.
    void editLevels();
    // "查找": picks the referrer's card number.
    void findReferrer();
    // "余额明细": the balance history of the member shown.
    void showBalanceHistory();

    // What shows a card's balance history; the screens above the member
    // folder set it when the program starts. Without it the form shows no
    // "余额明细" link.
    using BalanceHistoryOpener =
        std::function<void(const ScreenContext& context, const QString& cardnum, QWidget* parent)>;
    static void setBalanceHistoryOpener(BalanceHistoryOpener opener);

signals:
    // A member was added (mode 1) or changed (mode 2); the card number.
    void memberAdded(const QString& cardnum);
    void memberChanged(const QString& cardnum);

public slots:
    // Escape closes the dialogs but never empties the tab of mode 1.
    void reject() override;

private:
    void buildUi();
    void setViewOnly(bool viewOnly);
    MemberDraft draft() const;
    void showPhoto(const QByteArray& jpeg);
    void clearPhoto();
    // What the inputs and the photo hold, and that state taken as saved.
    QStringList state() const;
    void markSaved();

    Database& dm_;
    Prompter& prompter_;
    const Clock& clock_;
    DialogService& dialogs_;
    const Session* session_;
    int mode_ = kAddMember;
    std::vector<ExtensionField> fields_;
    std::optional<QByteArray> photo_;
    std::optional<MemberStore::Figures> shown_; // the loaded member's balance, spending and points
    QStringList savedState_;                    // state() when last prepared, loaded or saved

    // The controls, with their object names.
    QToolButton* newButton_ = nullptr;       // tb1 "新增会员"
    QToolButton* saveButton_ = nullptr;      // ToolButton2 "保存当前信息"
    QToolButton* photoButton_ = nullptr;     // ToolButton3 "截入会员相片"
    QLineEdit* cardEdit_ = nullptr;          // Edit1
    QLineEdit* nameEdit_ = nullptr;          // Edit2
    QLineEdit* telEdit_ = nullptr;           // Edit3
    QComboBox* levelBox_ = nullptr;          // cb1
    LinkLabel* levelLink_ = nullptr;         // levelLink "设置等级"
    QLineEdit* passwordEdit_ = nullptr;      // Edit4
    QComboBox* sexBox_ = nullptr;            // cb2
    QComboBox* monthBox_ = nullptr;          // cb3, birthday month
    QComboBox* dayBox_ = nullptr;            // cb4, birthday day
    QCheckBox* expiryCheck_ = nullptr;       // CheckBox1
    QDateEdit* expiryDate_ = nullptr;        // rd1
    QLineEdit* idEdit_ = nullptr;            // Edit6, identity number
    QComboBox* statusBox_ = nullptr;         // ComboBox5
    AmountEdit* balanceEdit_ = nullptr;      // re1
    AmountEdit* spendingEdit_ = nullptr;     // re2, consumption total
    AmountEdit* pointsEdit_ = nullptr;       // re3
    QLineEdit* referrerEdit_ = nullptr;      // Edit5
    LinkLabel* findLink_ = nullptr;          // findLink "查找"
    LinkLabel* balanceLink_ = nullptr;       // balanceLink "余额明细"
    QDateEdit* regDate_ = nullptr;           // rd2, registration date
    QLabel* photoLabel_ = nullptr;           // Image1
    QTabWidget* tabs_ = nullptr;             // pc1
    QScrollArea* extensionScroll_ = nullptr; // sc1
    ExtensionPanel* extension_ = nullptr;    // extension
    QPlainTextEdit* memo_ = nullptr;         // Memo1
};

} // namespace vd
