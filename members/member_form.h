#pragma once

#include "members/field_dictionary.h"
#include "members/member_rules.h"

#include <QByteArray>
#include <QDialog>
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

// The member card form: adds members (a tab that stays open for the next
// one), changes a member, or shows one read-only. The opener sets the mode,
// prepares the form and, except when adding, reads the member:
//
//   MemberFormDialog form(dm, prompter, clock, dialogs, parent);
//   form.setWhatdo(kChangeMember);
//   form.myiniform();
//   if (form.readdate(card))
//       dialogs.run(form);
//
// In the view modes every input is read-only and saving is refused with the
// mode's message. Database failures are shown with their own text and abandon
// the action.
class MemberFormDialog : public QDialog {
    Q_OBJECT
public:
    MemberFormDialog(Database& dm, Prompter& prompter, const Clock& clock, DialogService& dialogs,
                     QWidget* parent = nullptr);
    ~MemberFormDialog() override;

    int whatdo() const { return whatdo_; }
    // One of kAddMember, kChangeMember, kViewMember, kViewMemberOnly; set before myiniform.
    void setWhatdo(int mode) { whatdo_ = mode; }

    // Prepares the form for its mode: rebuilds the extension fields from the
    // dictionary, empties the text fields, sets the dates and loads the levels.
    void myiniform();
    // Builds the extension field list of a table and its controls in sc1.
    void readhead(const QString& mytablename);
    // Creates and places the extension controls in the scroll box.
    void createhead(QScrollArea* gb3, const QString& treename);
    // Empties every one-line text field and memo, the extension fields included.
    void setini();
    // Fills the level list from the level table.
    void readmemdenji();
    // Reads a member into the form; false, after "无法找到该会员信息", when
    // the card number is unknown.
    bool readdate(const QString& cardnum);
    // Shows the stored photo of a card; any failure leaves the box as it is.
    void readimgfordb(const QString& id);
    // An empty card password is allowed (setting passempty).
    bool enemptypass() const;
    // Points credited to the referrer of a new member (setting getnum).
    int getaddfen() const;

    // The extension fields of the open form.
    const std::vector<ExtensionField>& mytt() const { return mytt_; }
    // The photo the image box holds, as JPEG bytes.
    const std::optional<QByteArray>& photo() const { return photo_; }

    void tb1Click();
    void ToolButton2Click();
    void ToolButton3Click();
    void cb3Change();
    void levelLinkClick();
    void findLinkClick();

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

    Database& dm_;
    Prompter& prompter_;
    const Clock& clock_;
    DialogService& dialogs_;
    int whatdo_ = kAddMember;
    std::vector<ExtensionField> mytt_;
    std::optional<QByteArray> photo_;

    QToolButton* tb1 = nullptr;
    QToolButton* ToolButton2 = nullptr;
    QToolButton* ToolButton3 = nullptr;
    QLineEdit* Edit1 = nullptr; // card number
    QLineEdit* Edit2 = nullptr; // name
    QLineEdit* Edit3 = nullptr; // telephone
    QComboBox* cb1 = nullptr;   // level
    LinkLabel* levelLink = nullptr;
    QLineEdit* Edit4 = nullptr; // card password
    QComboBox* cb2 = nullptr;   // sex
    QComboBox* cb3 = nullptr;   // birthday month
    QComboBox* cb4 = nullptr;   // birthday day
    QCheckBox* CheckBox1 = nullptr;
    QDateEdit* rd1 = nullptr;   // expiry date
    QLineEdit* Edit6 = nullptr; // identity number
    QComboBox* ComboBox5 = nullptr;
    AmountEdit* re1 = nullptr;  // balance
    AmountEdit* re2 = nullptr;  // consumption total
    AmountEdit* re3 = nullptr;  // points
    QLineEdit* Edit5 = nullptr; // referrer
    LinkLabel* findLink = nullptr;
    QDateEdit* rd2 = nullptr; // registration date
    QLabel* Image1 = nullptr;
    QTabWidget* pc1 = nullptr;
    QScrollArea* sc1 = nullptr;
    ExtensionPanel* extension = nullptr;
    QPlainTextEdit* Memo1 = nullptr;
};

} // namespace vd
