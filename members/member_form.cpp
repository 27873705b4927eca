#include "members/member_form.h"

#include "data/data_module.h"
#include "data/settings.h"
#include "members/amount_edit.h"
#include "members/extension_panel.h"
#include "members/level_dialog.h"
#include "members/levels.h"
#include "members/link_label.h"
#include "members/member_photo.h"
#include "members/member_picker.h"
#include "members/member_record.h"
#include "members/member_store.h"
#include "ui/action_guard.h"
#include "ui/dialog_service.h"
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

namespace vd {

MemberFormDialog::MemberFormDialog(Database& dm, Prompter& prompter, const Clock& clock,
                                   DialogService& dialogs, QWidget* parent)
    : QDialog(parent), dm_(dm), prompter_(prompter), clock_(clock), dialogs_(dialogs) {
    setObjectName(QStringLiteral("MemberFormDialog"));
    buildUi();
}

MemberFormDialog::~MemberFormDialog() = default;

void MemberFormDialog::reject() {
    if (isWindow())
        QDialog::reject();
}

void MemberFormDialog::myiniform() {
    runAction(prompter_, [this] {
        sc1->setFrameShape(QFrame::NoFrame);
        extension->clearFields();
        setini();
        readhead(QStringLiteral("member"));
        rd1->setEnabled(true);
        rd1->setDate(clock_.today());
        rd2->setDate(clock_.today());
        readmemdenji();
    });
    if (whatdo_ == kViewMember)
        setWindowTitle(QStringLiteral("查看会员资料"));
    setViewOnly(whatdo_ == kViewMember || whatdo_ == kViewMemberOnly);
}

void MemberFormDialog::readhead(const QString& mytablename) {
    mytt_ = extensionFields(dm_, mytablename);
    createhead(sc1, {});
}

void MemberFormDialog::createhead(QScrollArea* gb3, const QString&) {
    auto* panel = qobject_cast<ExtensionPanel*>(gb3->widget());
    const QStringList tables = dm_.gettable();
    const ComboSources combos = ComboSources::read(dm_);
    std::vector<std::optional<QStringList>> choices;
    for (const ExtensionField& field : mytt_) {
        const auto kind = field.kind();
        if (field.described() && kind != ExtensionField::Kind::Memo && kind != ExtensionField::Kind::Date &&
            combos.has(field.name))
            choices.emplace_back(comboValues(dm_, combos.tableFor(field.name), tables));
        else
            choices.emplace_back(std::nullopt);
    }
    panel->build(mytt_, choices, clock_.today());
    setWindowTitle(whatdo_ == kAddMember ? QStringLiteral("新增会员") : QStringLiteral("修改会员资料"));
}

void MemberFormDialog::setini() {
    for (QLineEdit* edit : {Edit1, Edit2, Edit3, Edit4, Edit5, Edit6})
        edit->clear();
    Memo1->clear();
    extension->setini();
}

void MemberFormDialog::readmemdenji() {
    cb1->clear();
    cb1->addItems(levelNames(dm_));
    cb1->setCurrentIndex(-1);
}

bool MemberFormDialog::enemptypass() const {
    return settings::SystemParameters::passempty();
}

int MemberFormDialog::getaddfen() const {
    return settings::SystemParameters::getnum();
}

bool MemberFormDialog::readdate(const QString& cardnum) {
    std::optional<Member> found;
    if (!runAction(prompter_, [&] { found = findMember(dm_, cardnum); }))
        return false;
    if (!found) {
        prompter_.warn(QStringLiteral("无法找到该会员信息"));
        return false;
    }
    const Member& m = *found;
    Edit1->setText(m.cardnum);
    Edit1->setEnabled(false);
    Edit2->setText(m.name);
    Edit3->setText(m.tel);

    // A level that is no longer in the level table is still shown, so that
    // saving keeps it.
    int levelAt = -1;
    for (int i = 0; i < cb1->count(); ++i)
        if (trimmed(cb1->itemText(i)) == trimmed(m.memdeji))
            levelAt = i;
    if (levelAt < 0 && !trimmed(m.memdeji).isEmpty()) {
        cb1->addItem(m.memdeji);
        levelAt = cb1->count() - 1;
    }
    cb1->setCurrentIndex(levelAt);

    Edit6->setText(m.sid);
    Edit4->setText(cardPassword(m.pass, settings::InstallationSettings::passkey()));
    cb2->setCurrentText(m.sex);
    const int month = cb3->findText(birthdayText(m.month));
    cb3->setCurrentIndex(month < 0 ? 0 : month);
    cb4->setCurrentText(birthdayText(m.day));
    CheckBox1->setChecked(m.isen == 1);
    rd1->setDate(m.outdate.isValid() ? m.outdate : clock_.today());
    rd2->setDate(m.regdate.isValid() ? m.regdate : clock_.today());
    if (m.statu >= 0 && m.statu < ComboBox5->count())
        ComboBox5->setCurrentIndex(m.statu);
    re1->setAmount(m.yuer);
    re2->setAmount(m.paycount);
    re3->setAmount(m.jifen);
    Edit5->setText(m.tuiper);
    Memo1->setPlainText(m.dem);
    extension->fill(m.columns);
    readimgfordb(m.cardnum);
    tb1->hide();
    return true;
}

void MemberFormDialog::readimgfordb(const QString& id) {
    // A photo that cannot be read leaves the box as it was.
    const QByteArray bytes = MemberStore(dm_, clock_).photoIfReadable(id);
    if (!bytes.isEmpty() && !photoImage(bytes).isNull())
        showPhoto(bytes);
}

void MemberFormDialog::showPhoto(const QByteArray& jpeg) {
    photo_ = jpeg;
    Image1->setPixmap(QPixmap::fromImage(photoImage(jpeg)));
}

void MemberFormDialog::clearPhoto() {
    photo_.reset();
    Image1->clear();
}

MemberDraft MemberFormDialog::draft() const {
    MemberDraft d;
    d.cardnum = Edit1->text();
    d.name = Edit2->text();
    d.tel = Edit3->text();
    d.memdeji = cb1->currentIndex() < 0 ? QString() : cb1->currentText();
    d.password = Edit4->text();
    d.sex = cb2->currentText();
    d.month = cb3->currentText();
    d.day = cb4->currentText();
    d.isen = CheckBox1->isChecked();
    d.outdate = rd1->date();
    d.regdate = rd2->date();
    d.statu = ComboBox5->currentIndex();
    d.yuer = re1->value();
    d.paycount = re2->value();
    d.jifen = re3->value();
    d.tuiper = Edit5->text();
    d.dem = Memo1->toPlainText();
    d.sid = Edit6->text();
    d.extension = extension->inputs();
    return d;
}

void MemberFormDialog::tb1Click() {
    setini();
}

void MemberFormDialog::ToolButton2Click() {
    const MemberDraft current = draft();
    if (const auto refusal = checkSave(whatdo_, current, enemptypass())) {
        prompter_.warn(refusal->text);
        if (refusal->focus == SaveRefusal::Focus::CardNumber)
            Edit1->setFocus();
        else if (refusal->focus == SaveRefusal::Focus::Name)
            Edit2->setFocus();
        return;
    }
    runAction(prompter_, [&] {
        MemberStore store(dm_, clock_);
        const MemberValues values = memberValues(current, settings::InstallationSettings::passkey());
        if (whatdo_ == kAddMember) {
            if (store.add(values, photo_, getaddfen()) == MemberStore::Outcome::DuplicateCard) {
                prompter_.warn(QStringLiteral("该会员卡号已存在，无法添加"));
                return;
            }
            prompter_.info(QStringLiteral("添加完毕"));
            setini();
            emit memberAdded(values.cardnum);
            return;
        }
        if (store.change(values, photo_) != MemberStore::Outcome::Saved)
            return;
        prompter_.info(QStringLiteral("修改完毕"));
        emit memberChanged(values.cardnum);
        accept();
    });
}

void MemberFormDialog::ToolButton3Click() {
    clearPhoto();
    const QString path = prompter_.openFile(QStringLiteral("截入会员相片"), {}, photoFileFilter());
    if (path.isEmpty())
        return;
    if (const auto jpeg = jpegPhotoFromFile(path))
        showPhoto(*jpeg);
    else
        prompter_.warn(QStringLiteral("无法读取该相片文件"));
}

void MemberFormDialog::cb3Change() {
    const QString day = cb4->currentText();
    const QStringList items = dayItems(cb3->currentText());
    cb4->clear();
    cb4->addItems(items);
    cb4->setCurrentText(items.contains(day) ? day : QStringLiteral("-"));
}

void MemberFormDialog::levelLinkClick() {
    LevelDialog dialog(dm_, prompter_, this);
    dialog.myini();
    dialog.listall();
    dialogs_.run(dialog);
}

void MemberFormDialog::findLinkClick() {
    // Centred on the main window: the window that opened a member dialog, or
    // the one that holds the tab of new members.
    const QWidget* main = window();
    if (main->parentWidget())
        main = main->parentWidget()->window();
    if (const auto card = MemberPickerDialog::pickCard(dm_, prompter_, dialogs_, FindMember, this, main))
        Edit5->setText(trimmed(*card));
}

} // namespace vd
