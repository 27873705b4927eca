#include "members/member_form.h"

#include "data/data_module.h"
#include "data/settings.h"
#include "members/amount_edit.h"
#include "members/extension_panel.h"
#include "members/link_label.h"
#include "members/member_photo.h"
#include "members/member_store.h"
#include "ui/action_guard.h"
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

MemberFormDialog::MemberFormDialog(Database& dm, Prompter& prompter, const Clock& clock, QWidget* parent)
    : QDialog(parent), dm_(dm), prompter_(prompter), clock_(clock),
      links_(standardMemberFormLinks(dm, prompter)) {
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
    cb1->addItems(links_.levelNames());
    cb1->setCurrentIndex(-1);
}

bool MemberFormDialog::enemptypass() const {
    return settings::SystemParameters::passempty();
}

int MemberFormDialog::getaddfen() const {
    return settings::SystemParameters::getnum();
}

bool MemberFormDialog::readdate(const QString& cardnum) {
    std::optional<Row> found;
    if (!runAction(prompter_, [&] { found = MemberStore(dm_, clock_).find(trimmed(cardnum)); }))
        return false;
    if (!found) {
        prompter_.warn(QStringLiteral("无法找到该会员信息"));
        return false;
    }
    const Row& m = *found;
    Edit1->setText(m.text(QStringLiteral("cardnum")));
    Edit1->setEnabled(false);
    Edit2->setText(m.text(QStringLiteral("name")));
    Edit3->setText(m.text(QStringLiteral("tel")));

    // A level that is no longer in the level table is still shown, so that
    // saving keeps it.
    const QString level = m.text(QStringLiteral("memdeji"));
    int levelAt = -1;
    for (int i = 0; i < cb1->count(); ++i)
        if (trimmed(cb1->itemText(i)) == trimmed(level))
            levelAt = i;
    if (levelAt < 0 && !trimmed(level).isEmpty()) {
        cb1->addItem(level);
        levelAt = cb1->count() - 1;
    }
    cb1->setCurrentIndex(levelAt);

    Edit6->setText(m.text(QStringLiteral("sid")));
    Edit4->setText(cardPassword(m.text(QStringLiteral("pass")), settings::InstallationSettings::passkey()));
    cb2->setCurrentText(m.text(QStringLiteral("sex")));
    const int month = cb3->findText(birthdayText(int(m.integer(QStringLiteral("month")))));
    cb3->setCurrentIndex(month < 0 ? 0 : month);
    cb4->setCurrentText(birthdayText(int(m.integer(QStringLiteral("day")))));
    CheckBox1->setChecked(m.integer(QStringLiteral("isen")) == 1);
    rd1->setDate(m.date(QStringLiteral("outdate"), clock_.today()));
    rd2->setDate(m.date(QStringLiteral("regdate"), clock_.today()));
    if (const qint64 status = m.integer(QStringLiteral("statu")); status >= 0 && status < ComboBox5->count())
        ComboBox5->setCurrentIndex(int(status));
    re1->setAmount(m.num(QStringLiteral("yuer")));
    re2->setAmount(m.num(QStringLiteral("paycount")));
    re3->setAmount(m.num(QStringLiteral("jifen")));
    Edit5->setText(m.text(QStringLiteral("tuiper")));
    Memo1->setPlainText(m.text(QStringLiteral("dem")));
    extension->fill(m);
    readimgfordb(m.text(QStringLiteral("cardnum")));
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
    if (links_.editLevels)
        links_.editLevels(this);
}

void MemberFormDialog::findLinkClick() {
    if (!links_.pickMember)
        return;
    if (const auto card = links_.pickMember(this))
        Edit5->setText(trimmed(*card));
}

} // namespace vd
