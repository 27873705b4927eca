/*
 * Combines a CardEntry and a MemberSummaryBlock and runs the lookup between them. Lookup requests
 * from the entry go to sb1Click, which calls lookupCard inside runAction and then warns,
 * refocuses, fills the summary or emits a signal according to the status. The picker button goes
 * to re1RightButtonClick, which puts the picked card in the box and can chain into the same
 * lookup.
 */
#include "members/card_lookup_panel.h"

#include "data/data_module.h"
#include "members/card_entry.h"
#include "members/card_lookup.h"
#include "members/member_picker.h"
#include "members/member_summary_block.h"
#include "ui/action_guard.h"
#include "util/prompter.h"
#include "util/values.h"

#include <QVBoxLayout>

namespace vd {

CardLookupPanel::CardLookupPanel(Database& dm, Prompter& prompter, QWidget* parent)
    : QWidget(parent), dm_(dm), prompter_(prompter) {
    entry_ = new CardEntry(this);
    summary_ = new MemberSummaryBlock(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(entry_);
    layout->addWidget(summary_);
    layout->addStretch();

    connect(entry_, &CardEntry::lookupRequested, this, &CardLookupPanel::sb1Click);
    connect(entry_, &CardEntry::pickRequested, this,
            actionSlot(prompter_, this, &CardLookupPanel::re1RightButtonClick));
}

QString CardLookupPanel::cardText() const {
    return entry_->text();
}

void CardLookupPanel::setCardText(const QString& text) {
    entry_->setText(text);
}

void CardLookupPanel::reset() {
    entry_->clear();
    summary_->reset();
}

void CardLookupPanel::sb1Click() {
    CardLookup lookup;
    // When runAction reports failure, nothing is shown or emitted here and the summary keeps its
    // content.
    if (!runAction(prompter_, [&] { lookup = lookupCard(dm_, entry_->text()); }))
        return;
    switch (lookup.status) {
    case CardLookup::Status::Blank:
        prompter_.warn(lookup.message);
        entry_->focusEntry();
        return;
    case CardLookup::Status::NotFound:
        prompter_.warn(lookup.message);
        // The summary is not cleared, so after a failed lookup it still shows the previously found
        // member.
        emit lookupFailed(lookup.card);
        return;
    case CardLookup::Status::Found:
        summary_->showMember(lookup.member);
        emit memberFound(lookup.member);
        return;
    }
}

void CardLookupPanel::re1RightButtonClick() {
    const auto card = MemberPickerDialog::pickCard(dm_, prompter_, pickerMode_, this);
    if (!card)
        return;
    entry_->setText(*card);
    // A picked card that is blank after trimming only fills the box, so the picker never leads to
    // the blank-card warning; with lookupAfterPick_ false no lookup runs at all.
    if (lookupAfterPick_ && !trimmed(*card).isEmpty())
        sb1Click();
}

} // namespace vd
