/*
 * Tests MemberFormDialog in its add, change and view modes, using a scripted prompter, scripted
 * dialogs, a fixed clock and a session whose rights can be changed. Most tests set widget values
 * directly and call save(), loadMember(), choosePhoto() or the link slots, then check
 * prompter.texts() and the member, mingxi and mempic rows. Parameterised suites cover the
 * passempty setting, numeric extension fields, birthday day lists and the two view modes.
 * ExtensionFormTest adds dictionary-described columns and a combo source table.
 * MemberFormTypingTest drives the form with keystrokes and clicks on both backends, using clerk
 * sessions with limited rights.
 */
#include "members/member_form.h"

#include "data/settings.h"
#include "member_form_fixture.h"
#include "members/extension_panel.h"
#include "members/member_picker.h"
#include "support/operator_input.h"
#include "support/scripted_dialogs.h"
#include "support/scripted_prompter.h"
#include "ui/amount_edit.h"
#include "ui/link_label.h"
#include "util/clock.h"
#include "util/des_cipher.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QEnterEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QToolButton>

namespace vd::test {
namespace {

// Fixed clock time; a new member's registration date is expected to equal its date.
const QDateTime kNow(QDate(2024, 5, 17), QTime(10, 30, 0));
// Prompt expected after a successful add; kChanged is the one expected after a successful change.
const QString kAdded = QStringLiteral("添加完毕");
const QString kChanged = QStringLiteral("修改完毕");

class MemberFormTest : public MemberFormFixture {
protected:
    // The widget tests run on SQLite only.
    void SetUp() override { openMembers(Backend::Sqlite); }

    std::unique_ptr<MemberFormDialog> openForm(int mode) {
        // Every form built here has its mode set before prepare(); it is given the fixture's
        // prompter, clock, dialogs and session.
        auto form = std::make_unique<MemberFormDialog>(*dm, prompter, clock, dialogs, &session);
        form->setMode(mode);
        form->prepare();
        return form;
    }

    template <typename T> static T* child(const MemberFormDialog& form, const QString& name) {
        // A missing widget records a non-fatal failure that names it, and nullptr is returned.
        T* widget = form.findChild<T*>(name);
        EXPECT_TRUE(widget) << name.toStdString();
        return widget;
    }
    static QLineEdit* edit(const MemberFormDialog& form, const char* name) {
        return child<QLineEdit>(form, QString::fromLatin1(name));
    }
    static ExtensionPanel* panel(const MemberFormDialog& form) {
        return child<ExtensionPanel>(form, QStringLiteral("extension"));
    }
    // The extension control of a column.
    template <typename T> static T* field(const MemberFormDialog& form, const char* column) {
        // Extension controls use their column name as object name, e.g. uzone.
        return child<T>(form, QString::fromLatin1(column));
    }

    static void typeMember(MemberFormDialog& form, const QString& card, const QString& name) {
        // Edit1 holds the card number and Edit2 the name; setText sends no key events, unlike
        // typeOver in MemberFormTypingTest.
        edit(form, "Edit1")->setText(card);
        edit(form, "Edit2")->setText(name);
    }

    QString writeJpeg(const QString& fileName, Qt::GlobalColor color) {
        // Returns the absolute path, which the scripted prompter hands back as the answer to the
        // open-file prompt.
        const QString path = QDir(folder()).filePath(fileName);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(jpeg(color));
        return path;
    }

    // The scripted collaborators record every prompt and every opened dialog; the session starts
    // with Rights::all().
    ScriptedPrompter prompter;
    FixedClock clock{kNow};
    ScriptedDialogs dialogs;
    Session session{QStringLiteral("店长"), true, Rights::all()};
};

TEST_F(MemberFormTest, AddingAnExistingCardIsRefusedAndWritesNothing) {
    addMember(QStringLiteral("1001"), QStringLiteral("张三"));
    auto form = openForm(kAddMember);
    // The card typed with surrounding spaces still matches the stored 1001, so it is trimmed
    // before the duplicate check; the refusal leaves the existing row and its name untouched.
    typeMember(*form, QStringLiteral(" 1001 "), QStringLiteral("李四"));
    form->save();
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("该会员卡号已存在，无法添加")});
    EXPECT_EQ(count(QStringLiteral("member")), 1);
    EXPECT_EQ(member(QStringLiteral("1001"))->text(QStringLiteral("name")), "张三");
}

TEST_F(MemberFormTest, RequiredFieldsAreAskedForInOrder) {
    auto form = openForm(kAddMember);
    // Shown first, unlike most tests here, because the test checks which widget holds the focus
    // after the refusal.
    form->show();
    // The first save with nothing typed asks for the card; the second, with a card typed, asks for
    // the name and focuses Edit2.
    form->save();
    edit(*form, "Edit1")->setText(QStringLiteral("1001"));
    form->save();
    EXPECT_EQ(prompter.texts(),
              (QStringList{QStringLiteral("请您输入会员卡号"), QStringLiteral("请您输入会员姓名")}));
    EXPECT_EQ(form->focusWidget(), edit(*form, "Edit2"));
    EXPECT_EQ(count(QStringLiteral("member")), 0);
}

struct PassemptyCase {
    // Display name of the case; it is also used as the gtest parameter name.
    const char* name;
    // Complete content of pubsinfo.ini.
    const char* ini; // nullptr: no pubsinfo.ini
    // Whether a blank password saves.
    bool accepted;
};

// Lets gtest print the case by its name instead of as raw bytes.
void PrintTo(const PassemptyCase& c, std::ostream* os) {
    *os << c.name;
}

class EmptyPasswordTest : public MemberFormTest, public ::testing::WithParamInterface<PassemptyCase> {};

TEST_P(EmptyPasswordTest, AnEmptyCardPasswordDependsOnPassempty) {
    // With no ini content, no settings file is written at all.
    if (const char* ini = GetParam().ini)
        writeFile(QStringLiteral("pubsinfo.ini"), ini);
    auto form = openForm(kAddMember);
    typeMember(*form, QStringLiteral("1001"), QStringLiteral("张三"));
    // Edit4 holds the card password; three spaces count as empty, and an accepted blank password
    // is stored as an empty string.
    edit(*form, "Edit4")->setText(QStringLiteral("   "));
    form->save();
    if (GetParam().accepted) {
        EXPECT_EQ(prompter.texts(), QStringList{kAdded});
        EXPECT_EQ(member(QStringLiteral("1001"))->text(QStringLiteral("pass")), "");
    } else {
        EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral(
                                        "会员密码不能为空，如果要允许为空请到系统设置中设置允许密码为空")});
        EXPECT_EQ(count(QStringLiteral("member")), 0);
    }
}

// Only a missing file or passempty=1 allows an empty password; a file without the key, passempty=0
// or a non-number refuses it, so a missing key is not treated like a missing file.
INSTANTIATE_TEST_SUITE_P(Cases, EmptyPasswordTest,
                         ::testing::Values(PassemptyCase{"NoSettingsFile", nullptr, true},
                                           PassemptyCase{"KeyAbsent", "[Mycount]\ngetnum=3\n", false},
                                           PassemptyCase{"One", "[Mycount]\npassempty=1\n", true},
                                           PassemptyCase{"Zero", "[Mycount]\npassempty=0\n", false},
                                           PassemptyCase{"NotANumber", "[Mycount]\npassempty=yes\n", false}),
                         [](const auto& info) { return std::string(info.param.name); });

struct NumberCase {
    const char* name;
    const char* typed;
    // With a value, the typed text must be saved as that number.
    std::optional<double> stored; // nothing: refused
};

void PrintTo(const NumberCase& c, std::ostream* os) {
    *os << c.name;
}

class NumberFieldTest : public MemberFormTest, public ::testing::WithParamInterface<NumberCase> {};

TEST_P(NumberFieldTest, NumberFieldsTakeOnlyNumbers) {
    // ulimit is an N field with length 12 and 2 decimals; the refusal text begins with its caption
    // followed by a colon.
    addField(QStringLiteral("ulimit"), QStringLiteral("消费上限"), QStringLiteral("N"), 12, 2);
    auto form = openForm(kAddMember);
    typeMember(*form, QStringLiteral("1001"), QStringLiteral("张三"));
    field<QLineEdit>(*form, "ulimit")->setText(QString::fromUtf8(GetParam().typed));
    form->save();
    if (const auto stored = GetParam().stored) {
        EXPECT_EQ(prompter.texts(), QStringList{kAdded});
        EXPECT_EQ(member(QStringLiteral("1001"))->num(QStringLiteral("ulimit")), *stored);
    } else {
        EXPECT_EQ(prompter.texts(),
                  QStringList{QStringLiteral("消费上限: 输入错误,不能为字符型,只能为数值型的内容")});
        EXPECT_EQ(count(QStringLiteral("member")), 0);
    }
}

// Blank input is refused like letters. Surrounding spaces are trimmed, so " -5000 " stores -5000,
// and negative values are allowed.
INSTANTIATE_TEST_SUITE_P(Cases, NumberFieldTest,
                         ::testing::Values(NumberCase{"LetterAfterDigits", "12a", std::nullopt},
                                           NumberCase{"Empty", "  ", std::nullopt},
                                           NumberCase{"Negative", " -5000 ", -5000.0},
                                           NumberCase{"Fraction", "12.75", 12.75}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MemberFormTest, ANewMemberCreditsItsReferrerAndTheTabIsReadyForTheNext) {
    // getnum=10 is the number of points credited to the referrer: R1 starts at 5 and ends at 15,
    // and one mingxi row records old 5, change 10 and end 15.
    writeFile(QStringLiteral("pubsinfo.ini"), "[Mycount]\npassempty=1\ngetnum=10\n");
    addMember(QStringLiteral("R1"), QStringLiteral("推荐人"), 5);
    auto form = openForm(kAddMember);
    bool added = false;
    // The flag becomes true only if memberAdded carries the new card 1002.
    QObject::connect(form.get(), &MemberFormDialog::memberAdded, form.get(),
                     [&added](const QString& card) { added = card == QLatin1String("1002"); });
    // The name is trimmed before it is saved, and its initials are stored in py as wxm.
    typeMember(*form, QStringLiteral("1002"), QStringLiteral("  王小明 "));
    child<QComboBox>(*form, QStringLiteral("cb2"))->setCurrentText(QStringLiteral("女"));
    // The picker answer is registered before findReferrer opens the picker; the picked card's
    // spaces are trimmed before it reaches Edit5.
    dialogs.answer<MemberPickerDialog>(
        [](MemberPickerDialog& picker) { picker.pick(QStringLiteral(" R1 ")); });
    form->findReferrer();
    EXPECT_EQ(edit(*form, "Edit5")->text(), "R1");
    form->save();

    ASSERT_EQ(prompter.texts(), QStringList{kAdded});
    // The success prompt carries the information caption.
    EXPECT_EQ(prompter.shown().front().caption, "信息提示");
    EXPECT_TRUE(added);
    const auto referrer = member(QStringLiteral("R1"));
    EXPECT_EQ(referrer->num(QStringLiteral("jifen")), 15.0);
    const auto history = dm->select(QStringLiteral("SELECT * FROM mingxi"));
    ASSERT_EQ(history.size(), 1u);
    EXPECT_EQ(history.front().num(QStringLiteral("oldnum")), 5.0);
    EXPECT_EQ(history.front().num(QStringLiteral("chgnum")), 10.0);
    EXPECT_EQ(history.front().num(QStringLiteral("endnum")), 15.0);
    // The mingxi remark names the new member's card and trimmed name.
    EXPECT_EQ(history.front().text(QStringLiteral("dem")), "推荐会员1002姓名:王小明获得赠送积分");

    const auto m = member(QStringLiteral("1002"));
    ASSERT_TRUE(m);
    EXPECT_EQ(m->text(QStringLiteral("name")), "王小明");
    EXPECT_EQ(m->text(QStringLiteral("py")), "wxm");
    EXPECT_EQ(m->text(QStringLiteral("sex")), "女");
    EXPECT_EQ(m->text(QStringLiteral("tuiper")), "R1");
    EXPECT_EQ(m->date(QStringLiteral("regdate")), kNow.date());
    // The card password left empty is accepted because the settings file sets passempty=1.
    EXPECT_EQ(m->integer(QStringLiteral("serisel")), 9);

    // Text fields are emptied for the next member; lists keep their values.
    EXPECT_EQ(edit(*form, "Edit1")->text(), "");
    EXPECT_EQ(edit(*form, "Edit5")->text(), "");
    EXPECT_EQ(child<QComboBox>(*form, QStringLiteral("cb2"))->currentText(), "女");
}

TEST_F(MemberFormTest, PhotosAreLoadedFromJpegFilesAndKeptOnePerCard) {
    const QString red = writeJpeg(QStringLiteral("red.jpg"), Qt::red);
    const QString blue = writeJpeg(QStringLiteral("blue.jpg"), Qt::blue);
    {
        auto form = openForm(kAddMember);
        prompter.cancel();
        form->choosePhoto();
        EXPECT_FALSE(form->photo());
        prompter.answer(red);
        form->choosePhoto();
        ASSERT_TRUE(form->photo());
        typeMember(*form, QStringLiteral("1001"), QStringLiteral("张三"));
        form->save();
    }
    // Two change passes: the first replaces the photo with the blue file, the second saves without
    // choosing one, and the blue photo must survive it.
    for (const QString& path : {blue, QString()}) {
        auto form = openForm(kChangeMember);
        ASSERT_TRUE(form->loadMember(QStringLiteral("1001")));
        ASSERT_TRUE(form->photo()); // the stored photo is shown
        if (!path.isEmpty()) {
            prompter.answer(path);
            form->choosePhoto();
        }
        form->save();
    }
    // The first prompt recorded is the open-file prompt of the cancelled choice.
    EXPECT_EQ(prompter.shown().at(0).kind, ScriptedPrompter::Kind::OpenFile);
    // Filtering on the shared suffix drops the other prompts, so only the add and the two changes
    // are compared.
    EXPECT_EQ(prompter.texts().filter(QStringLiteral("完毕")), (QStringList{kAdded, kChanged, kChanged}));
    // Photos are kept in the Pic database, one row per card; ext stores the file extension with
    // its dot.
    const auto rows = dm->select(QStringLiteral("SELECT * FROM mempic WHERE cardnum = ?"), {"1001"}, Db::Pic);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows.front().bytes(QStringLiteral("pic")), jpeg(Qt::blue));
    EXPECT_EQ(rows.front().text(QStringLiteral("ext")), ".jpg");
}

TEST_F(MemberFormTest, AFileThatIsNoImageLeavesThePhotoBoxEmpty) {
    const QString path = QDir(folder()).filePath(QStringLiteral("fake.jpg"));
    // writeFile writes below the program folder, which openMembers set to folder(), so the
    // answered path names this file.
    writeFile(QStringLiteral("fake.jpg"), "not an image");
    auto form = openForm(kAddMember);
    prompter.answer(path);
    form->choosePhoto();
    // The file's bytes do not decode as an image, so no photo is set and the read failure is
    // reported.
    EXPECT_FALSE(form->photo());
    EXPECT_EQ(prompter.last(), "无法读取该相片文件");
}

struct MonthCase {
    const char* month;
    int lastDay;
};

void PrintTo(const MonthCase& c, std::ostream* os) {
    *os << "month " << c.month;
}

class BirthdayTest : public MemberFormTest, public ::testing::WithParamInterface<MonthCase> {};

// Day 31 is chosen in December and the month is then changed; a month too short for 31 falls back
// to the "-" entry. Example: month 4 lists "-" plus 1 to 30, which is 31 items.
TEST_P(BirthdayTest, TheDayListFollowsTheMonth) {
    auto form = openForm(kAddMember);
    auto* month = child<QComboBox>(*form, QStringLiteral("cb3"));
    auto* day = child<QComboBox>(*form, QStringLiteral("cb4"));
    month->setCurrentIndex(month->findText(QStringLiteral("12")));
    day->setCurrentText(QStringLiteral("31"));
    month->setCurrentIndex(month->findText(QString::fromLatin1(GetParam().month)));
    ASSERT_EQ(day->count(), GetParam().lastDay + 1);
    EXPECT_EQ(day->itemText(0), "-");
    EXPECT_EQ(day->itemText(day->count() - 1), QString::number(GetParam().lastDay));
    EXPECT_EQ(day->currentText(), GetParam().lastDay == 31 ? "31" : "-");
}

INSTANTIATE_TEST_SUITE_P(Months, BirthdayTest,
                         ::testing::Values(MonthCase{"2", 29}, MonthCase{"4", 30}, MonthCase{"11", 30},
                                           MonthCase{"1", 31}, MonthCase{"-", 31}),
                         [](const auto& info) {
                             // gtest parameter names allow only letters, digits and underscores,
                             // so "-" becomes NoMonth.
                             const std::string month = info.param.month;
                             return month == "-" ? std::string("NoMonth") : "Month" + month;
                         });

class ExtensionFormTest : public MemberFormTest {
protected:
    // Adds ten extension columns of every dictionary type, one without a dictionary row and one
    // with a very long caption. The mycombox row ties UColor to the colors table; its lbname
    // differs in case from the column ucolor, yet the column is shown as a list of the colors'
    // names.
    void SetUp() override {
        MemberFormTest::SetUp();
        addField(QStringLiteral("uzone"), QStringLiteral("所在区域"), QStringLiteral("C"), 6);
        addField(QStringLiteral("uamount"), QStringLiteral("年消费金额上限"), QStringLiteral("N"), 12, 2);
        addField(QStringLiteral("uwed"), QStringLiteral("结婚纪念日"), QStringLiteral("D"));
        addField(QStringLiteral("unote"), QStringLiteral("特别说明"), QStringLiteral("M"), 200);
        addField(QStringLiteral("ucolor"), QStringLiteral("喜欢的颜色"), QStringLiteral("C"), 10);
        addField(QStringLiteral("uaddress"), QStringLiteral("工作单位名称及详细地址"), QStringLiteral("C"),
                 80);
        addField(QStringLiteral("uhobby"), QStringLiteral("兴趣爱好"), QStringLiteral("C"), 30);
        addField(QStringLiteral("uplain"), {}, {}); // no dictionary row
        addField(QStringLiteral("ulong"),
                 QStringLiteral("这是一个非常非常长的扩展字段标题用来检查排版是否正确"), QStringLiteral("C"),
                 10);
        addField(QStringLiteral("unote2"), QStringLiteral("其他备注信息"), QStringLiteral("M"), 200);
        // autoKey gives id a generated value, so the insert below names only the name column.
        dm->exec(QStringLiteral("CREATE TABLE colors (id %1, name %2)")
                     .arg(dm->dialect().autoKey(), dm->dialect().columnType(ColumnKind::Text)));
        dm->exec(QStringLiteral("INSERT INTO colors (name) VALUES ('红色'), ('天蓝色')"));
        dm->exec(QStringLiteral("INSERT INTO mycombox (lbname, tabname) VALUES ('UColor', 'colors')"));
    }
};

TEST_F(ExtensionFormTest, ExtensionFieldsOfEachTypeAreSavedAndReadBack) {
    auto form = openForm(kAddMember);
    auto* zone = field<QLineEdit>(*form, "uzone");
    // uzone has length 6, so the edit caps input at six characters: seven typed leave the first
    // six.
    EXPECT_EQ(zone->maxLength(), 6);
    zone->setText(QStringLiteral("东区一二三四五"));
    EXPECT_EQ(zone->text(), "东区一二三四");
    auto* colour = field<QComboBox>(*form, "ucolor");
    EXPECT_EQ(colour->count(), 2);
    EXPECT_EQ(colour->itemText(1), "天蓝色");
    colour->setCurrentText(QStringLiteral("天蓝色"));
    field<QLineEdit>(*form, "uamount")->setText(QStringLiteral("1234.75"));
    field<QDateEdit>(*form, "uwed")->setDate(QDate(2019, 10, 1));
    // On save the memo loses its leading and trailing spaces but keeps the inner line break.
    field<QPlainTextEdit>(*form, "unote")->setPlainText(QStringLiteral(" 第一行\n第二行 "));
    // The column without a dictionary row gets a field that is never saved.
    const ExtensionPanel* box = panel(*form);
    // fields(), controls() and labels() run in parallel, so the index of the undescribed field
    // picks its control and its label.
    const auto plain = std::find_if(box->fields().begin(), box->fields().end(),
                                    [](const ExtensionField& f) { return !f.described(); });
    ASSERT_NE(plain, box->fields().end());
    auto* plainEdit = qobject_cast<QLineEdit*>(box->controls().at(plain - box->fields().begin()));
    ASSERT_TRUE(plainEdit);
    // With no caption, the label shows only the separator.
    EXPECT_EQ(box->labels().at(plain - box->fields().begin())->text(), ": ");
    plainEdit->setText(QStringLiteral("不保存"));
    typeMember(*form, QStringLiteral("1001"), QStringLiteral("张三"));
    form->save();
    ASSERT_EQ(prompter.texts(), QStringList{kAdded});

    const auto row = member(QStringLiteral("1001"));
    EXPECT_EQ(row->text(QStringLiteral("uzone")), "东区一二三四");
    EXPECT_EQ(row->text(QStringLiteral("ucolor")), "天蓝色");
    EXPECT_EQ(row->num(QStringLiteral("uamount")), 1234.75);
    EXPECT_EQ(row->date(QStringLiteral("uwed")), QDate(2019, 10, 1));
    EXPECT_EQ(row->text(QStringLiteral("unote")), "第一行\n第二行");
    // uplain stays NULL even though text was typed into its control.
    EXPECT_TRUE(row->isNull(QStringLiteral("uplain")));

    // Reloading in change mode shows every type as it was saved; uamount is shown with its two
    // decimals.
    auto shown = openForm(kChangeMember);
    ASSERT_TRUE(shown->loadMember(QStringLiteral("1001")));
    EXPECT_EQ(field<QLineEdit>(*shown, "uzone")->text(), "东区一二三四");
    EXPECT_EQ(field<QComboBox>(*shown, "ucolor")->currentText(), "天蓝色");
    EXPECT_EQ(field<QLineEdit>(*shown, "uamount")->text(), "1234.75");
    EXPECT_EQ(field<QDateEdit>(*shown, "uwed")->date(), QDate(2019, 10, 1));
    EXPECT_EQ(field<QPlainTextEdit>(*shown, "unote")->toPlainText(), "第一行\n第二行");
}

TEST_F(ExtensionFormTest, AStoredTextLongerThanItsFieldIsShownWhole) {
    addMember(QStringLiteral("1001"), QStringLiteral("张三"));
    // A value longer than the field length is written straight into the table.
    dm->exec(QStringLiteral("UPDATE member SET uzone = ? WHERE cardnum = ?"),
             {QStringLiteral("一二三四五六七八"), QStringLiteral("1001")});
    auto form = openForm(kChangeMember);
    ASSERT_TRUE(form->loadMember(QStringLiteral("1001")));
    // Loading must not cut the text to the field length of 6, although typing is capped.
    EXPECT_EQ(field<QLineEdit>(*form, "uzone")->text(), "一二三四五六七八");
}

// Every pair of rectangles apart.
void expectNoOverlap(const std::vector<std::pair<QString, QRect>>& rects) {
    // Each unordered pair is compared once; a failure names both widgets.
    for (std::size_t a = 0; a < rects.size(); ++a)
        for (std::size_t b = a + 1; b < rects.size(); ++b)
            EXPECT_FALSE(rects[a].second.intersects(rects[b].second))
                << rects[a].first.toStdString() << " overlaps " << rects[b].first.toStdString();
}

void expectTextFits(const QLabel* label) {
    // Measured with the label's own font, so the bold hover font is checked as well.
    EXPECT_GE(label->width(), label->fontMetrics().horizontalAdvance(label->text()))
        << label->text().toStdString();
    EXPECT_GE(label->height(), label->fontMetrics().height()) << label->text().toStdString();
}

TEST_F(ExtensionFormTest, NoControlOverlapsAnotherAndNoCaptionIsCut) {
    auto form = openForm(kAddMember);
    // show() and processEvents() let the layouts give the widgets real geometry before anything is
    // measured.
    form->show();
    QApplication::processEvents();

    const ExtensionPanel* box = panel(*form);
    // All ten columns of the fixture get a control, including the one without a dictionary row.
    ASSERT_EQ(box->controls().size(), 10u);
    std::vector<std::pair<QString, QRect>> rects;
    for (std::size_t i = 0; i < box->controls().size(); ++i) {
        const QLabel* label = box->labels()[i];
        const QWidget* control = box->controls()[i];
        expectTextFits(label);
        EXPECT_LE(control->geometry().right(), box->width()) << label->text().toStdString();
        // Every control is at least 60 pixels wide; date edits are at least as wide as their size
        // hint.
        EXPECT_GE(control->width(), 60) << label->text().toStdString();
        if (qobject_cast<const QDateEdit*>(control)) {
            EXPECT_GE(control->width(), control->sizeHint().width());
        }
        rects.emplace_back(label->text(), label->geometry());
        rects.emplace_back(label->text() + QStringLiteral(" control"), control->geometry());
    }
    expectNoOverlap(rects);
    // The box scrolls: its content is as tall as the fields need.
    const auto* scroll = child<QScrollArea>(*form, QStringLiteral("sc1"));
    // The panel is as tall as its last control, so the scroll area can reach it, and no wider than
    // the viewport, so nothing scrolls sideways.
    EXPECT_GE(box->height(), box->controls().back()->geometry().bottom());
    EXPECT_LE(box->width(), scroll->viewport()->width());

    // The fixed captions fit too, and the links keep fitting while hovered.
    for (const QLabel* label : form->findChildren<QLabel*>())
        if (!label->text().isEmpty() && label->parentWidget() != box)
            expectTextFits(label);
    // Hovering makes each link bold, underlined and red; leaving restores the normal weight and
    // the green 0x008000. The text must still fit while it is bold.
    for (const char* name : {"levelLink", "findLink"}) {
        auto* link = child<LinkLabel>(*form, QString::fromLatin1(name));
        QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
        QApplication::sendEvent(link, &enter);
        EXPECT_TRUE(link->hovered());
        EXPECT_TRUE(link->font().bold());
        EXPECT_TRUE(link->font().underline());
        EXPECT_EQ(link->palette().color(QPalette::WindowText), QColor(Qt::red));
        expectTextFits(link);
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(link, &leave);
        EXPECT_FALSE(link->font().bold());
        EXPECT_EQ(link->palette().color(QPalette::WindowText), QColor(0x00, 0x80, 0x00));
    }
}

TEST_F(MemberFormTest, WithoutExtensionColumnsTheTabIsEmpty) {
    auto form = openForm(kAddMember);
    // With no extension columns, both the panel and the form's field list are empty, and saving
    // still succeeds.
    EXPECT_TRUE(panel(*form)->controls().empty());
    EXPECT_TRUE(form->fields().empty());
    typeMember(*form, QStringLiteral("1001"), QStringLiteral("张三"));
    form->save();
    EXPECT_EQ(prompter.texts(), QStringList{kAdded});
}

class StoredMemberTest : public MemberFormTest {
protected:
    void SetUp() override {
        MemberFormTest::SetUp();
        // Member 1001 with every field set; the password is stored in the form that
        // storedPasswordForm gives with the installation passkey.
        dm->insert(QStringLiteral("member"),
                   {{QStringLiteral("cardnum"), QStringLiteral("1001")},
                    {QStringLiteral("name"), QStringLiteral("张三")},
                    {QStringLiteral("tel"), QStringLiteral("13800000000")},
                    {QStringLiteral("memdeji"), QStringLiteral("旧等级")},
                    {QStringLiteral("pass"),
                     storedPasswordForm(QStringLiteral("abc"), settings::InstallationSettings::passkey())},
                    {QStringLiteral("sex"), QStringLiteral("女")},
                    {QStringLiteral("month"), 2},
                    {QStringLiteral("day"), 28},
                    {QStringLiteral("isen"), 1},
                    {QStringLiteral("outdate"), QDate(2025, 1, 1)},
                    {QStringLiteral("regdate"), QDate(2020, 3, 4)},
                    {QStringLiteral("statu"), 1},
                    {QStringLiteral("yuer"), 1234.5},
                    {QStringLiteral("paycount"), 88.0},
                    {QStringLiteral("jifen"), 300.0},
                    {QStringLiteral("tuiper"), QStringLiteral("R1")},
                    {QStringLiteral("dem"), QStringLiteral("老顾客")},
                    {QStringLiteral("sid"), QStringLiteral("110101199001011234")},
                    {QStringLiteral("serisel"), 9}});
    }
};

TEST_F(StoredMemberTest, ChangeModeShowsTheMemberKeepsItsCardNumberAndUpdatesTheRow) {
    auto form = openForm(kChangeMember);
    EXPECT_EQ(form->windowTitle(), "修改会员资料");
    bool changed = false;
    QObject::connect(form.get(), &MemberFormDialog::memberChanged, form.get(),
                     [&changed](const QString& card) { changed = card == QLatin1String("1001"); });
    // The loaded card is trimmed, Edit1 is disabled and tb1 is hidden, so the card number cannot
    // change; the password is decrypted into Edit4, which masks it.
    ASSERT_TRUE(form->loadMember(QStringLiteral(" 1001 ")));

    auto* card = edit(*form, "Edit1");
    EXPECT_EQ(card->text(), "1001");
    EXPECT_FALSE(card->isEnabled());
    EXPECT_TRUE(child<QToolButton>(*form, QStringLiteral("tb1"))->isHidden());
    EXPECT_EQ(edit(*form, "Edit2")->text(), "张三");
    EXPECT_EQ(edit(*form, "Edit4")->text(), "abc");
    EXPECT_EQ(edit(*form, "Edit4")->echoMode(), QLineEdit::Password);
    EXPECT_EQ(child<QComboBox>(*form, QStringLiteral("cb1"))->currentText(), "旧等级");
    EXPECT_EQ(child<QComboBox>(*form, QStringLiteral("cb2"))->currentText(), "女");
    EXPECT_EQ(child<QComboBox>(*form, QStringLiteral("cb3"))->currentText(), "2");
    EXPECT_EQ(child<QComboBox>(*form, QStringLiteral("cb4"))->currentText(), "28");
    EXPECT_TRUE(child<QCheckBox>(*form, QStringLiteral("CheckBox1"))->isChecked());
    EXPECT_EQ(child<QDateEdit>(*form, QStringLiteral("rd1"))->date(), QDate(2025, 1, 1));
    EXPECT_EQ(child<QDateEdit>(*form, QStringLiteral("rd2"))->date(), QDate(2020, 3, 4));
    EXPECT_EQ(child<QComboBox>(*form, QStringLiteral("ComboBox5"))->currentText(), "锁定");
    // re1 shows the balance with a thousands separator and two decimals.
    EXPECT_EQ(child<AmountEdit>(*form, QStringLiteral("re1"))->text(), "1,234.50");
    EXPECT_EQ(child<AmountEdit>(*form, QStringLiteral("re3"))->value(), 300.0);
    EXPECT_EQ(edit(*form, "Edit5")->text(), "R1");
    EXPECT_EQ(child<QPlainTextEdit>(*form, QStringLiteral("Memo1"))->toPlainText(), "老顾客");

    edit(*form, "Edit2")->setText(QStringLiteral("张三丰"));
    // Index 0 of ComboBox5 is saved as statu 0.
    child<QComboBox>(*form, QStringLiteral("ComboBox5"))->setCurrentIndex(0);
    form->save();
    EXPECT_EQ(prompter.texts(), QStringList{kChanged});
    EXPECT_EQ(form->result(), QDialog::Accepted);
    EXPECT_TRUE(changed);

    ASSERT_EQ(count(QStringLiteral("member")), 1);
    const auto m = member(QStringLiteral("1001"));
    EXPECT_EQ(m->text(QStringLiteral("name")), "张三丰");
    EXPECT_EQ(m->text(QStringLiteral("py")), "zsf");
    EXPECT_EQ(m->text(QStringLiteral("memdeji")), "旧等级");
    // The stored password differs from the plain text but decrypts to it with the same passkey.
    EXPECT_EQ(cardPassword(m->text(QStringLiteral("pass")), settings::InstallationSettings::passkey()),
              "abc");
    EXPECT_NE(m->text(QStringLiteral("pass")), "abc");
    EXPECT_EQ(m->integer(QStringLiteral("month")), 2);
    EXPECT_EQ(m->integer(QStringLiteral("day")), 28);
    EXPECT_EQ(m->integer(QStringLiteral("statu")), 0);
    EXPECT_EQ(m->integer(QStringLiteral("isen")), 1);
    EXPECT_EQ(m->date(QStringLiteral("outdate")), QDate(2025, 1, 1));
    EXPECT_EQ(m->num(QStringLiteral("yuer")), 1234.5);
    // serisel goes from 9 to 0 after a change, while untouched fields such as tel keep their
    // values.
    EXPECT_EQ(m->integer(QStringLiteral("serisel")), 0);
    EXPECT_EQ(m->text(QStringLiteral("tel")), "13800000000");
}

struct ViewCase {
    int mode;
    const char* title;
    const char* refusal;
};

void PrintTo(const ViewCase& c, std::ostream* os) {
    *os << "mode " << c.mode;
}

class ViewModeTest : public StoredMemberTest, public ::testing::WithParamInterface<ViewCase> {};

// In both view modes, every editing widget is read only or disabled, including extension controls.
// Save is refused with the mode's own text and leaves the row untouched, with serisel still 9.
TEST_P(ViewModeTest, ViewModesShowTheMemberReadOnlyAndRefuseToSave) {
    addField(QStringLiteral("uzone"), QStringLiteral("所在区域"), QStringLiteral("C"), 6);
    auto form = openForm(GetParam().mode);
    ASSERT_TRUE(form->loadMember(QStringLiteral("1001")));
    EXPECT_EQ(form->windowTitle(), QString::fromUtf8(GetParam().title));
    EXPECT_EQ(edit(*form, "Edit2")->text(), "张三");
    for (const char* name : {"Edit2", "Edit3", "Edit4", "Edit5", "Edit6"})
        EXPECT_TRUE(edit(*form, name)->isReadOnly()) << name;
    for (const char* name : {"cb1", "cb2", "cb3", "cb4", "ComboBox5"})
        EXPECT_FALSE(child<QComboBox>(*form, QString::fromLatin1(name))->isEnabled()) << name;
    EXPECT_TRUE(child<AmountEdit>(*form, QStringLiteral("re1"))->isReadOnly());
    EXPECT_TRUE(child<QDateEdit>(*form, QStringLiteral("rd2"))->isReadOnly());
    EXPECT_TRUE(child<QPlainTextEdit>(*form, QStringLiteral("Memo1"))->isReadOnly());
    EXPECT_TRUE(field<QLineEdit>(*form, "uzone")->isReadOnly());
    EXPECT_FALSE(child<QToolButton>(*form, QStringLiteral("ToolButton3"))->isEnabled());

    form->save();
    EXPECT_EQ(prompter.texts(), QStringList{QString::fromUtf8(GetParam().refusal)});
    EXPECT_EQ(member(QStringLiteral("1001"))->integer(QStringLiteral("serisel")), 9);
}

// kViewMemberOnly keeps the change-mode title but still refuses to save.
INSTANTIATE_TEST_SUITE_P(Modes, ViewModeTest,
                         ::testing::Values(ViewCase{kViewMember, "查看会员资料",
                                                    "当前状态下，只能查看会员资料，不能修改和保存哦"},
                                           ViewCase{kViewMemberOnly, "修改会员资料",
                                                    "您只能查看会员资料，没有修改和保存的权限噢"}),
                         [](const auto& info) {
                             return std::string(info.param.mode == kViewMember ? "ViewMember"
                                                                               : "ViewMemberOnly");
                         });

TEST_F(StoredMemberTest, AnUnknownCardIsReported) {
    auto form = openForm(kChangeMember);
    // A failed load reports the missing member and leaves the card edit enabled for another try.
    EXPECT_FALSE(form->loadMember(QStringLiteral("9999")));
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("无法找到该会员信息")});
    EXPECT_TRUE(edit(*form, "Edit1")->isEnabled());
}

// A blank entry first, for a member left without a level on purpose, then the
// levels in stored order; a new member starts on the lowest.
TEST_F(StoredMemberTest, TheLevelListHoldsNoLevelAndTheLevelsInStoredOrder) {
    auto form = openForm(kAddMember);
    auto* levels = child<QComboBox>(*form, QStringLiteral("cb1"));
    QStringList names;
    for (int i = 0; i < levels->count(); ++i)
        names << levels->itemText(i);
    EXPECT_EQ(names, (QStringList{QString(), QStringLiteral("普通会员"), QStringLiteral("银卡会员"),
                                  QStringLiteral("金卡会员"), QStringLiteral("钻石会员")}));
    EXPECT_EQ(levels->currentText(), "普通会员");
    typeMember(*form, QStringLiteral("1002"), QStringLiteral("李四"));
    form->save();
    // A level left at its default is saved as that level.
    EXPECT_EQ(member(QStringLiteral("1002"))->text(QStringLiteral("memdeji")), "普通会员");
}

TEST_F(MemberFormTest, TheLinksOpenTheLevelDialogAndTheMemberFinder) {
    auto form = std::make_unique<MemberFormDialog>(*dm, prompter, clock, dialogs, &session);
    form->setMode(kAddMember);
    form->prepare();
    edit(*form, "Edit5")->setText(QStringLiteral("R1"));
    // Two scripted closes let each dialog opened below close without a choice; opened() records
    // the class name and window title of each.
    dialogs.close().close();
    form->editLevels();
    form->findReferrer();
    EXPECT_EQ(dialogs.opened(), (QStringList{QStringLiteral("vd::LevelDialog 会员等级设置"),
                                             QStringLiteral("vd::MemberPickerDialog 会员查找")}));
    EXPECT_EQ(edit(*form, "Edit5")->text(), "R1"); // closed without a pick
}

// The form as an operator uses it, typed at and clicked, on both backends.
// "保存当前信息" is a tool button, which never takes the focus: the box typed
// in last is still being edited when the save runs.
class MemberFormTypingTest : public MemberFormFixture, public ::testing::WithParamInterface<Backend> {
protected:
    // Each test opens its form on the backend given by the parameter.
    void SetUp() override {
        openMembers(GetParam());
        if (IsSkipped() || HasFatalFailure())
            return;
        // The lowest level is not the first stored.
        dm->exec(QStringLiteral("DELETE FROM memdenji"));
        dm->exec(QStringLiteral("INSERT INTO memdenji (jibie, n1, n2, n3) VALUES ('金卡会员', 5000, 5, 0.9), "
                                "('普通会员', 0, 10, 1), ('银卡会员', 1000, 8, 0.95)"));
    }

    std::unique_ptr<MemberFormDialog> openForm(int mode) {
        auto form = std::make_unique<MemberFormDialog>(*dm, prompter, clock, dialogs, &session);
        form->setMode(mode);
        form->prepare();
        return form;
    }
    // Unlike the base helper, a missing widget is not reported here.
    template <typename T> static T* child(const MemberFormDialog& form, const char* name) {
        return form.findChild<T*>(QString::fromLatin1(name));
    }
    // Saves through the button's click, as an operator would.
    static void save(const MemberFormDialog& form) { click(child<QToolButton>(form, "ToolButton2")); }

    // A clerk with the rights in `granted` only.
    void signInClerk(std::initializer_list<Right> granted) {
        // Replaces the whole session, so grants from an earlier call are dropped.
        session = Session{QStringLiteral("收银员"), false, {}};
        for (const Right right : granted)
            session.rights.d[std::size_t(right - 1)] = 1;
    }
    void addStoredMember() {
        dm->insert(QStringLiteral("member"), {{QStringLiteral("cardnum"), QStringLiteral("1001")},
                                              {QStringLiteral("name"), QStringLiteral("张三")},
                                              {QStringLiteral("memdeji"), QStringLiteral("银卡会员")},
                                              {QStringLiteral("statu"), 0},
                                              {QStringLiteral("yuer"), 1234.5},
                                              {QStringLiteral("paycount"), 88.0},
                                              {QStringLiteral("jifen"), 300.0}});
    }

    ScriptedPrompter prompter;
    FixedClock clock{kNow};
    ScriptedDialogs dialogs;
    Session session{QStringLiteral("店长"), true, Rights::all()};
};
// Instantiates the suite once per backend.
VD_ON_BOTH_BACKENDS(MemberFormTypingTest);

// A clerk who may add and change members but not recharge cards cannot create
// stored value by typing a balance: the save is refused with the reason and
// writes nothing. With the balance left as it was, the rest saves.
TEST_P(MemberFormTypingTest, ABalanceTypedWithoutTheRechargeRightIsRefused) {
    // The refusal comes before any write, in both add and change mode.
    signInClerk({kRightAddMember, kRightEditMember});
    const QString refused = QStringLiteral("您没有会员冲值权限，不能修改卡内余额");

    auto form = openForm(kAddMember);
    showActive(*form);
    typeOver(child<QLineEdit>(*form, "Edit1"), QStringLiteral("1002"));
    typeOver(child<QLineEdit>(*form, "Edit2"), QStringLiteral("李四"));
    typeOver(child<AmountEdit>(*form, "re1"), QStringLiteral("500"));
    save(*form);
    EXPECT_EQ(prompter.texts(), QStringList{refused});
    EXPECT_FALSE(member(QStringLiteral("1002")));
    // Typing 0 on a new member leaves the balance at its default, so the add goes through.
    typeOver(child<AmountEdit>(*form, "re1"), QStringLiteral("0"));
    save(*form);
    EXPECT_EQ(prompter.last(), kAdded);
    EXPECT_EQ(member(QStringLiteral("1002"))->num(QStringLiteral("yuer")), 0);

    addStoredMember();
    prompter.clear();
    form = openForm(kChangeMember);
    ASSERT_TRUE(form->loadMember(QStringLiteral("1001")));
    showActive(*form);
    typeOver(child<QLineEdit>(*form, "Edit2"), QStringLiteral("张三丰"));
    typeOver(child<AmountEdit>(*form, "re1"), QStringLiteral("250"));
    save(*form);
    EXPECT_EQ(prompter.texts(), QStringList{refused});
    EXPECT_EQ(member(QStringLiteral("1001"))->num(QStringLiteral("yuer")), 1234.5);
    EXPECT_EQ(member(QStringLiteral("1001"))->text(QStringLiteral("name")), "张三");
    // Retyping the stored 1234.5 counts as unchanged, so the pending name change now saves.
    typeOver(child<AmountEdit>(*form, "re1"), QStringLiteral("1234.5"));
    save(*form);
    EXPECT_EQ(prompter.last(), kChanged);
    EXPECT_EQ(member(QStringLiteral("1001"))->num(QStringLiteral("yuer")), 1234.5);
    EXPECT_EQ(member(QStringLiteral("1001"))->text(QStringLiteral("name")), "张三丰");

    // With the recharge right the typed balance is saved.
    signInClerk({kRightEditMember, kRightRecharge});
    prompter.clear();
    form = openForm(kChangeMember);
    ASSERT_TRUE(form->loadMember(QStringLiteral("1001")));
    showActive(*form);
    typeOver(child<AmountEdit>(*form, "re1"), QStringLiteral("250"));
    save(*form);
    EXPECT_EQ(prompter.texts(), QStringList{kChanged});
    EXPECT_EQ(member(QStringLiteral("1001"))->num(QStringLiteral("yuer")), 250);
}

// "设置等级" opens the level dialog only for a user with the level right; a
// clerk who may only add members is refused and no dialog opens.
TEST_P(MemberFormTypingTest, TheLevelLinkAsksForTheLevelRight) {
    signInClerk({kRightAddMember});
    auto form = openForm(kAddMember);
    showActive(*form);
    // Refused with the general no-rights text, and no dialog opens.
    click(child<LinkLabel>(*form, "levelLink"));
    EXPECT_EQ(prompter.texts(), QStringList{"您没有权限操作本项目哦，如需操作请联系系统管理员"});
    EXPECT_TRUE(dialogs.opened().isEmpty());

    // Rights are read at click time, so granting kRightLevels to the same open form lets the next
    // click open the dialog.
    signInClerk({kRightAddMember, kRightLevels});
    prompter.clear();
    dialogs.close();
    click(child<LinkLabel>(*form, "levelLink"));
    EXPECT_EQ(prompter.texts(), QStringList());
    EXPECT_EQ(dialogs.opened(), QStringList{"vd::LevelDialog 会员等级设置"});
}

TEST_P(MemberFormTypingTest, NewMembersStartOnTheLowestLevelWithTheFiguresTyped) {
    auto form = openForm(kAddMember);
    showActive(*form);
    // The lowest level is preselected even though it is not the first stored row.
    EXPECT_EQ(child<QComboBox>(*form, "cb1")->currentText(), "普通会员");
    typeOver(child<QLineEdit>(*form, "Edit1"), QStringLiteral("1002"));
    typeOver(child<QLineEdit>(*form, "Edit2"), QStringLiteral("李四"));
    // re3 holds the points.
    typeOver(child<AmountEdit>(*form, "re3"), QStringLiteral("30"));
    save(*form);
    EXPECT_EQ(prompter.texts(), QStringList{kAdded});
    EXPECT_EQ(member(QStringLiteral("1002"))->text(QStringLiteral("memdeji")), "普通会员");
    EXPECT_EQ(member(QStringLiteral("1002"))->num(QStringLiteral("jifen")), 30);

    // The operator may still leave the next one without a level, on purpose.
    QTest::keyClick(child<QComboBox>(*form, "cb1"), Qt::Key_Home);
    typeOver(child<QLineEdit>(*form, "Edit1"), QStringLiteral("1003"));
    typeOver(child<QLineEdit>(*form, "Edit2"), QStringLiteral("王五"));
    // The fields emptied after the first add let the second member be typed fresh.
    typeOver(child<AmountEdit>(*form, "re1"), QStringLiteral("50"));
    save(*form);
    EXPECT_EQ(prompter.texts(), QStringList({kAdded, kAdded}));
    EXPECT_EQ(member(QStringLiteral("1003"))->text(QStringLiteral("memdeji")), "");
    EXPECT_EQ(member(QStringLiteral("1003"))->num(QStringLiteral("yuer")), 50);
}

TEST_P(MemberFormTypingTest, AFigureTypedIntoAStoredMemberIsSaved) {
    addStoredMember();
    auto form = openForm(kChangeMember);
    ASSERT_TRUE(form->loadMember(QStringLiteral("1001")));
    EXPECT_EQ(child<QComboBox>(*form, "cb1")->currentText(), "银卡会员");
    showActive(*form);
    // With all rights, change mode saves a typed balance and keeps the points and the level.
    typeOver(child<AmountEdit>(*form, "re1"), QStringLiteral("250"));
    save(*form);
    EXPECT_EQ(prompter.texts(), QStringList{kChanged});
    const Row stored = *member(QStringLiteral("1001"));
    EXPECT_EQ(stored.num(QStringLiteral("yuer")), 250);
    EXPECT_EQ(stored.num(QStringLiteral("jifen")), 300);
    EXPECT_EQ(stored.text(QStringLiteral("memdeji")), "银卡会员");
}

} // namespace
} // namespace vd::test
