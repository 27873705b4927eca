#pragma once

#include "members/member_record.h"
#include "members/picker_search.h"

#include <QWidget>

namespace vd {

class CardEntry;
class MemberSummaryBlock;
class Database;
class DialogService;
class Prompter;

// The card entry and the member summary block as one piece, with the lookup
// behind "查找": a blank card text or an unknown card is told to the operator;
// a found member fills the summary and is handed on with memberFound(). The
// screen that holds the panel continues from its signals.
class CardLookupPanel : public QWidget {
    Q_OBJECT
public:
    CardLookupPanel(Database& dm, Prompter& prompter, DialogService& dialogs, QWidget* parent = nullptr);

    // The picker mode of the button inside the card box (PickFromMembers unless set).
    void setPickerMode(int mode) { pickerMode_ = mode; }
    int pickerMode() const { return pickerMode_; }
    // Whether a picked card is looked up at once (true unless set) or only put
    // into the card box.
    void setLookupAfterPick(bool lookup) { lookupAfterPick_ = lookup; }

    CardEntry* entry() const { return entry_; }
    MemberSummaryBlock* summary() const { return summary_; }

    QString cardText() const;
    void setCardText(const QString& text);
    // Empties the card box and the summary (the balance shows " 0").
    void reset();

    // The lookup behind "查找" and Enter in the card box.
    void lookUp();
    // Opens the picker, as the button inside the card box does.
    void openPicker();

signals:
    // A member was found and shown.
    void memberFound(const vd::Member& member);
    // The typed card number is not in `member`; the summary keeps what it showed.
    void lookupFailed(const QString& card);

private:
    Database& dm_;
    Prompter& prompter_;
    DialogService& dialogs_;
    CardEntry* entry_ = nullptr;
    MemberSummaryBlock* summary_ = nullptr;
    int pickerMode_ = PickFromMembers;
    bool lookupAfterPick_ = true;
};

} // namespace vd
