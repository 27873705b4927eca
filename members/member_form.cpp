/*
 * Runs the member card dialog. prepare resets the inputs, rebuilds the extension controls from the
 * dictionary and loads the levels; loadMember fills the controls from a stored member; save turns
 * the controls into a MemberDraft, checks it and writes it through MemberStore. The figures
 * captured at load (`shown_`) let the balance right be judged against what the operator saw.
 * Unsaved changes are found by comparing state(), the inputs plus a hash of the photo, with the
 * snapshot markSaved took after prepare, load or save. One process-wide balance history opener
 * serves every form.
 */
#include "members/member_form.h"

#include "data/data_module.h"
#include "data/settings.h"
#include "members/extension_panel.h"
#include "members/level_dialog.h"
#include "members/levels.h"
#include "members/member_photo.h"
#include "members/member_picker.h"
#include "members/member_record.h"
#include "members/member_store.h"
#include "ui/action_guard.h"
#include "ui/amount_edit.h"
#include "ui/dialog_service.h"
#include "ui/input_state.h"
#include "ui/link_label.h"
#include "ui/screen_registry.h"
#include "util/clock.h"
#include "util/prompter.h"
#include "util/values.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QToolButton>

#include <algorithm>
#include <utility>

namespace vd {

MemberFormDialog::MemberFormDialog(Database& dm, Prompter& prompter, const Clock& clock,
                                   DialogService& dialogs, const Session* session, QWidget* parent)
    : QDialog(parent), dm_(dm), prompter_(prompter), clock_(clock), dialogs_(dialogs), session_(session) {
    setObjectName(QStringLiteral("MemberFormDialog"));
    buildUi();
}

MemberFormDialog::~MemberFormDialog() = default;

// A form placed inside another widget is not a window, so Escape does nothing there instead of
// hiding it.
void MemberFormDialog::reject() {
    if (isWindow())
        QDialog::reject();
}

void MemberFormDialog::openFor(Database& dm, Prompter& prompter, const Clock& clock, DialogService& dialogs,
                               const Session* session, const QString& cardnum, int mode, QWidget* parent) {
    // The test is on the untrimmed text, so a card of spaces still goes on to loadMember.
    if (cardnum.isEmpty())
        return;
    // The form is a local that is gone when openFor returns; it runs only when the member was
    // found.
    MemberFormDialog form(dm, prompter, clock, dialogs, session, parent);
    form.setMode(mode);
    form.prepare();
    if (form.loadMember(cardnum))
        dialogs.run(form);
}

namespace {

// A function-local static, so every form shares one opener; loadMember reads it to show the link
// and showBalanceHistory to open the screen.
MemberFormDialog::BalanceHistoryOpener& balanceHistoryOpener() {
    static MemberFormDialog::BalanceHistoryOpener opener;
    return opener;
}

} // namespace

void MemberFormDialog::setBalanceHistoryOpener(BalanceHistoryOpener opener) {
    balanceHistoryOpener() = std::move(opener);
}

void MemberFormDialog::showBalanceHistory() {
    const QString card = trimmed(cardEdit_->text());
    if (card.isEmpty() || !balanceHistoryOpener())
        return;
    // The history screen gets this form's database, prompter, clock, session and dialog runner.
    ScreenContext context{&dm_, &prompter_, &clock_, session_, &dialogs_};
    balanceHistoryOpener()(context, card, this);
}

void MemberFormDialog::prepare() {
    // Hidden here and shown only by loadMember, and then only when an opener is set, so a form
    // that never loads a member never offers it.
    balanceLink_->hide();
    // Everything that reads the database runs inside runAction; the title, the read-only switch
    // and the saved snapshot below are set after it whatever its outcome.
    runAction(prompter_, [this] {
        extensionScroll_->setFrameShape(QFrame::NoFrame);
        extension_->clearFields();
        clearInputs();
        readExtensionFields(QStringLiteral("member"));
        expiryDate_->setEnabled(true);
        expiryDate_->setDate(clock_.today());
        regDate_->setDate(clock_.today());
        loadLevelNames();
    });
    // Must follow the block above, because buildExtensionControls sets the title from the mode and
    // would overwrite it; kViewMemberOnly keeps that title.
    if (mode_ == kViewMember)
        setWindowTitle(QStringLiteral("查看会员资料"));
    setViewOnly(mode_ == kViewMember || mode_ == kViewMemberOnly);
    // The snapshot is taken after the dates and the lowest level are set, so those defaults do not
    // count as changes.
    markSaved();
}

void MemberFormDialog::readExtensionFields(const QString& table) {
    fields_ = extensionFields(dm_, table);
    buildExtensionControls();
}

void MemberFormDialog::buildExtensionControls() {
    const QStringList tables = dm_.tablesInFile();
    const ComboSources combos = ComboSources::read(dm_);
    std::vector<std::optional<QStringList>> choices;
    for (const ExtensionField& field : fields_) {
        const auto kind = field.kind();
        // Only a described field that is neither memo nor date and has a combo source gets a value
        // list; every other field gets nullopt, so `choices` stays one-to-one with fields_ for
        // build.
        if (field.described() && kind != ExtensionField::Kind::Memo && kind != ExtensionField::Kind::Date &&
            combos.has(field.name))
            choices.emplace_back(comboValues(dm_, combos.tableFor(field.name), tables));
        else
            choices.emplace_back(std::nullopt);
    }
    extension_->build(fields_, choices, clock_.today());
    setWindowTitle(mode_ == kAddMember ? QStringLiteral("新增会员") : QStringLiteral("修改会员资料"));
}

void MemberFormDialog::clearInputs() {
    for (QLineEdit* edit : {cardEdit_, nameEdit_, telEdit_, passwordEdit_, referrerEdit_, idEdit_})
        edit->clear();
    memo_->clear();
    extension_->clearInputs();
}

void MemberFormDialog::loadLevelNames() {
    // A blank first entry lets the operator leave a member without a level on
    // purpose; a new member starts on the lowest level, which earns points at
    // the shop's own rate.
    levelBox_->clear();
    levelBox_->addItem(QString());
    levelBox_->addItems(levelNames(dm_));
    // findText gives -1 when there is no lowest level or it is not listed exactly; max turns that
    // into 0, the blank entry.
    levelBox_->setCurrentIndex(std::max(0, levelBox_->findText(lowestLevel(dm_), Qt::MatchExactly)));
}

bool MemberFormDialog::emptyPasswordAllowed() const {
    return settings::SystemParameters::passempty();
}

int MemberFormDialog::referralPoints() const {
    return settings::SystemParameters::getnum();
}

bool MemberFormDialog::loadMember(const QString& cardnum) {
    std::optional<Member> found;
    // A database failure returns false just as an unknown card does, but runAction has already
    // shown its own message.
    if (!runAction(prompter_, [&] { found = findMember(dm_, cardnum); }))
        return false;
    if (!found) {
        prompter_.warn(QStringLiteral("无法找到该会员信息"));
        return false;
    }
    const Member& m = *found;
    cardEdit_->setText(m.cardnum);
    cardEdit_->setEnabled(false);
    nameEdit_->setText(m.name);
    telEdit_->setText(m.tel);

    // A level that is no longer in the level table is still shown, so that
    // saving keeps it.
    int levelAt = -1;
    // Compared trimmed, and the last match wins; the blank first entry matches a member with no
    // level, so such a member shows blank.
    for (int i = 0; i < levelBox_->count(); ++i)
        if (trimmed(levelBox_->itemText(i)) == trimmed(m.memdeji))
            levelAt = i;
    if (levelAt < 0 && !trimmed(m.memdeji).isEmpty()) {
        levelBox_->addItem(m.memdeji);
        levelAt = levelBox_->count() - 1;
    }
    // -1 can only remain when loadLevelNames did not run first; draft() then stores an empty
    // level.
    levelBox_->setCurrentIndex(levelAt);

    idEdit_->setText(m.sid);
    passwordEdit_->setText(cardPassword(m.pass, settings::InstallationSettings::passkey()));
    sexBox_->setCurrentText(m.sex);
    const int month = monthBox_->findText(birthdayText(m.month));
    // A month not in the list falls back to the first entry, while a day not in the list leaves
    // the day box unchanged.
    monthBox_->setCurrentIndex(month < 0 ? 0 : month);
    dayBox_->setCurrentText(birthdayText(m.day));
    expiryCheck_->setChecked(m.isen == 1);
    // An invalid date, as from an empty stored value, shows today instead.
    expiryDate_->setDate(m.outdate.isValid() ? m.outdate : clock_.today());
    regDate_->setDate(m.regdate.isValid() ? m.regdate : clock_.today());
    // A status outside the list's range leaves the box as it was.
    if (m.statu >= 0 && m.statu < statusBox_->count())
        statusBox_->setCurrentIndex(m.statu);
    balanceEdit_->setAmount(m.yuer);
    spendingEdit_->setAmount(m.paycount);
    pointsEdit_->setAmount(m.jifen);
    // Read back from the edits rather than from m, so shown_ holds exactly what an untouched
    // draft() would return.
    shown_ = MemberStore::Figures{balanceEdit_->value(), spendingEdit_->value(), pointsEdit_->value()};
    referrerEdit_->setText(m.tuiper);
    memo_->setPlainText(m.dem);
    extension_->fill(m.columns);
    loadPhoto(m.cardnum);
    newButton_->hide();
    balanceLink_->setVisible(static_cast<bool>(balanceHistoryOpener()));
    // Taken last, so filling the controls does not count as a change.
    markSaved();
    return true;
}

void MemberFormDialog::loadPhoto(const QString& id) {
    // A photo that cannot be read leaves the box as it was.
    const QByteArray bytes = MemberStore(dm_, clock_).photoIfReadable(id);
    // An empty result and bytes that do not decode both leave photo_ and the image box untouched.
    if (!bytes.isEmpty() && !photoImage(bytes).isNull())
        showPhoto(bytes);
}

void MemberFormDialog::showPhoto(const QByteArray& jpeg) {
    photo_ = jpeg;
    photoLabel_->setPixmap(QPixmap::fromImage(photoImage(jpeg)));
}

void MemberFormDialog::clearPhoto() {
    photo_.reset();
    photoLabel_->clear();
}

MemberDraft MemberFormDialog::draft() const {
    MemberDraft d;
    d.cardnum = cardEdit_->text();
    d.name = nameEdit_->text();
    d.tel = telEdit_->text();
    // An index of -1 stores an empty level.
    d.memdeji = levelBox_->currentIndex() < 0 ? QString() : levelBox_->currentText();
    d.password = passwordEdit_->text();
    d.sex = sexBox_->currentText();
    d.month = monthBox_->currentText();
    d.day = dayBox_->currentText();
    d.isen = expiryCheck_->isChecked();
    d.outdate = expiryDate_->date();
    d.regdate = regDate_->date();
    // The status is stored as its position in the list, as loadMember reads it back.
    d.statu = statusBox_->currentIndex();
    d.yuer = balanceEdit_->value();
    d.paycount = spendingEdit_->value();
    d.jifen = pointsEdit_->value();
    d.tuiper = referrerEdit_->text();
    d.dem = memo_->toPlainText();
    d.sid = idEdit_->text();
    d.extension = extension_->inputs();
    return d;
}

void MemberFormDialog::startNextMember() {
    clearInputs();
    markSaved();
}

QStringList MemberFormDialog::state() const {
    // The photo enters the state as a hash, or 0 without one, so choosing or clearing a photo
    // counts as a change.
    return inputState(*this) << QString::number(photo_ ? qHash(*photo_) : 0);
}

void MemberFormDialog::markSaved() {
    savedState_ = state();
}

bool MemberFormDialog::hasUnsavedChanges() const {
    // View modes never report changes, so they can be closed without asking.
    return mode_ != kViewMember && mode_ != kViewMemberOnly && state() != savedState_;
}

void MemberFormDialog::save() {
    const MemberDraft current = draft();
    // The field checks run first and move the focus to the field at fault; the balance check and
    // the write run only when they pass.
    if (const auto refusal = checkSave(mode_, current, emptyPasswordAllowed())) {
        prompter_.warn(refusal->text);
        if (refusal->focus == SaveRefusal::Focus::CardNumber)
            cardEdit_->setFocus();
        else if (refusal->focus == SaveRefusal::Focus::Name)
            nameEdit_->setFocus();
        return;
    }
    const Rights rights = Session::rightsOf(session_);
    // Without a loaded member the previous balance is taken as 0, so for a new member the whole
    // entered balance is what balanceChangeRefusal judges.
    if (const auto refusal = balanceChangeRefusal(rights, shown_ ? shown_->yuer : 0.0, current.yuer)) {
        prompter_.warn(*refusal);
        balanceEdit_->setFocus();
        return;
    }
    runAction(prompter_, [&] {
        // The signed-in user's name goes to the store; without a session it is empty.
        MemberStore store(dm_, clock_, session_ ? session_->user : QString());
        const MemberValues values = memberValues(current, settings::InstallationSettings::passkey());
        if (mode_ == kAddMember) {
            const auto outcome = store.add(values, photo_, referralPoints(), rights);
            // A duplicate card or a refused balance returns with every input kept, so the operator
            // can correct it and save again.
            if (outcome == MemberStore::Outcome::DuplicateCard) {
                prompter_.warn(QStringLiteral("该会员卡号已存在，无法添加"));
                return;
            }
            if (outcome == MemberStore::Outcome::BalanceRefused) {
                prompter_.warn(kBalanceRefusal);
                return;
            }
            prompter_.info(QStringLiteral("添加完毕"));
            // Only the text fields and extension inputs are emptied; the dates, level, status,
            // figures and photo carry over to the next member, and that state becomes the saved
            // one.
            clearInputs();
            markSaved();
            emit memberAdded(values.cardnum);
            return;
        }
        const auto outcome = store.change(values, photo_, rights, shown_);
        if (outcome == MemberStore::Outcome::BalanceRefused)
            prompter_.warn(kBalanceRefusal);
        // Any outcome other than Saved ends here; only BalanceRefused has a message of its own.
        if (outcome != MemberStore::Outcome::Saved)
            return;
        prompter_.info(QStringLiteral("修改完毕"));
        markSaved();
        emit memberChanged(values.cardnum);
        // The snapshot is taken before accept, so the closing form does not report unsaved
        // changes.
        accept();
    });
}

void MemberFormDialog::choosePhoto() {
    // The old photo is cleared before the file dialog opens, so cancelling or choosing an
    // unreadable file leaves the form with no photo.
    clearPhoto();
    const QString path = prompter_.openFile(QStringLiteral("截入会员相片"), {}, photoFileFilter());
    if (path.isEmpty())
        return;
    if (const auto jpeg = jpegPhotoFromFile(path))
        showPhoto(*jpeg);
    else
        prompter_.warn(QStringLiteral("无法读取该相片文件"));
}

void MemberFormDialog::monthChanged() {
    const QString day = dayBox_->currentText();
    const QStringList items = dayItems(monthBox_->currentText());
    dayBox_->clear();
    dayBox_->addItems(items);
    // The day is read before the list is rebuilt and kept when the new month's list has it;
    // otherwise "-" is shown, e.g. day 31 after switching to a month whose list stops at 30.
    dayBox_->setCurrentText(items.contains(day) ? day : QStringLiteral("-"));
}

void MemberFormDialog::editLevels() {
    // The level dialog changes the discount of every member of a level: the
    // form's own rights do not cover it.
    if (!Session::allows(session_, LevelDialog::kRight)) {
        prompter_.info(kNoRightMessage);
        return;
    }
    LevelDialog dialog(dm_, prompter_, this);
    // The dialog is put in new mode before its list is read, so its editor opens empty rather than
    // on a listed level.
    dialog.startNewLevel();
    dialog.reloadLevels();
    dialogs_.run(dialog);
}

void MemberFormDialog::findReferrer() {
    // Centred on the main window: the window that opened a member dialog, or
    // the one that holds the tab of new members.
    const QWidget* main = window();
    if (main->parentWidget())
        main = main->parentWidget()->window();
    if (const auto card = MemberPickerDialog::pickCard(dm_, prompter_, dialogs_, FindMember, this, main))
        referrerEdit_->setText(trimmed(*card));
}

} // namespace vd
