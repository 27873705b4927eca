/*
 * Drives the administration screens through child widgets found by object name, with a
 * ScriptedPrompter that takes queued answers (yes, no, cancel, answer) and records every text
 * shown. AdminScreenTest adds an administrator "boss" with password "root1" on top of
 * MemberScreenTest and holds a FixedClock at 2024-03-05 10:30; its tests call screen methods and
 * QAbstractButton::click directly. AdminOnBothTest runs user and field-extension scenarios on each
 * backend through VD_ON_BOTH_BACKENDS, showing the window first so that real mouse clicks and key
 * strokes land on laid-out widgets. An answer must be queued before the click that makes the
 * screen ask.
 */
#include "admin/field_extension_screen.h"
#include "admin/maintenance_dialogs.h"
#include "admin/settings_screens.h"
#include "admin/users_dialog.h"
#include "data/administrator.h"
#include "data/settings.h"
#include "member_fixture.h"
#include "support/operator_input.h"
#include "support/scripted_prompter.h"
#include "util/clock.h"
#include "util/password_hash.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDoubleSpinBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStyleOptionButton>
#include <QTableWidget>
#include <QTest>

namespace vd::test {
namespace {

// A missing name is reported as a non-fatal failure that carries the name, and nullptr is returned
// to the caller.
template <typename T> T* child(QWidget& parent, const char* name) {
    T* widget = parent.findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(widget, nullptr) << name;
    return widget;
}

// QAbstractButton::click emits clicked without a mouse event, so the window need not be shown.
void click(QWidget& parent, const char* name) {
    child<QPushButton>(parent, name)->click();
}

class AdminScreenTest : public MemberScreenTest {
protected:
    void SetUp() override {
        MemberScreenTest::SetUp();
        // Every test starts with "boss"/"root1" as the only administrator, and the dialogs take
        // that password as the administrator password.
        createAdministrator(*dm, QStringLiteral("boss"), *hashPassword(QStringLiteral("root1")));
    }
    ScriptedPrompter prompter;
    // The date of this clock sets the backup name 2024-03-05.db and the default 90-day clearing
    // point.
    FixedClock clock{QDateTime(QDate(2024, 3, 5), QTime(10, 30))};
};

using UsersDialogTest = AdminScreenTest;

TEST_F(UsersDialogTest, AddThenDeleteWithTheAdministratorPassword) {
    // Signed in under another name: the user signed in is never deleted, and
    // here the only administrator's own refusal is the one to see.
    UsersDialog dialog(*dm, prompter, Session{QStringLiteral("owner"), true, Rights::all()});
    dialog.prepare();
    // All four password boxes must hide their text.
    for (const char* name : {"fe2", "fe3", "fe6", "paf"})
        EXPECT_EQ(child<QLineEdit>(dialog, name)->echoMode(), QLineEdit::Password) << name;

    dialog.choose(UsersDialog::Operation::Add);
    child<QLineEdit>(dialog, "fe1")->setText("clerk");
    child<QLineEdit>(dialog, "fe2")->setText("abc");
    child<QLineEdit>(dialog, "fe6")->setText("root1");
    click(dialog, "saveUser");
    // A new user starts without rights and is listed second, shown as an ordinary user.
    EXPECT_EQ(prompter.last(), "新用户添加完毕，该用户尚未有任何权限，请为该用户授给相应的权限");
    auto* list = child<QTableWidget>(dialog, "ug1");
    ASSERT_EQ(list->rowCount(), 2);
    EXPECT_EQ(list->item(1, 2)->text(), "普通用户");
    // A successful save clears the name box for the next entry.
    EXPECT_TRUE(child<QLineEdit>(dialog, "fe1")->text().isEmpty());

    // The only administrator cannot go.
    dialog.selectRow(0);
    dialog.choose(UsersDialog::Operation::Delete);
    child<QLineEdit>(dialog, "paf")->setText("root1");
    prompter.yes();
    click(dialog, "confirmDelete");
    // boss is refused because boss is the only administrator, even though "yes" was queued for the
    // question.
    EXPECT_EQ(prompter.last(), "系统中只存在一名系统管理员，不能进行删除");

    dialog.selectRow(1);
    dialog.choose(UsersDialog::Operation::Delete);
    child<QLineEdit>(dialog, "paf")->setText("wrong");
    click(dialog, "confirmDelete");
    EXPECT_EQ(prompter.last(), "系统管理员密码错误");
    child<QLineEdit>(dialog, "paf")->setText("root1");
    prompter.yes();
    click(dialog, "confirmDelete");
    // The last message but one is the confirmation question naming the user; the last is the done
    // message.
    EXPECT_EQ(prompter.shown().at(prompter.shown().size() - 2).text, "确定要删除clerk这一用户吗？");
    EXPECT_EQ(prompter.last(), "删除完毕");
    EXPECT_EQ(list->rowCount(), 1);
    EXPECT_TRUE(child<QLineEdit>(dialog, "paf")->text().isEmpty());
}

TEST_F(UsersDialogTest, RightsOfTheSelectedUserAreShownAndSaved) {
    // The fourth argument false adds clerk as an ordinary user; the third is the administrator
    // password.
    UserAccounts(*dm).add("clerk", "abc", "root1", false);
    UsersDialog dialog(*dm, prompter, Session{QStringLiteral("boss"), true, Rights::all()});
    dialog.prepare();
    dialog.choose(UsersDialog::Operation::Rights);
    dialog.selectRow(1);
    EXPECT_EQ(child<QLineEdit>(dialog, "fe4")->text(), "clerk");
    child<QCheckBox>(dialog, "q3")->setChecked(true);
    click(dialog, "saveRights");
    EXPECT_EQ(prompter.last(), "用户权限设置完毕");
    // Ticking q3 sets column d3 for that user, and a box left unticked, such as the one for d4,
    // stays 0.
    EXPECT_EQ(dm->scalar("SELECT d3 FROM admin WHERE name = 'clerk'").toInt(), 1);
    EXPECT_EQ(dm->scalar("SELECT d4 FROM admin WHERE name = 'clerk'").toInt(), 0);

    dialog.selectRow(0);
    // For the administrator row no right boxes are ticked, and saving rights is refused with an
    // explanation.
    EXPECT_FALSE(child<QCheckBox>(dialog, "q3")->isChecked());
    click(dialog, "saveRights");
    EXPECT_EQ(prompter.last(), "该用户为系统管理员，拥有系统全部权限，请不要进行设制了");
}

using ParametersScreenTest = AdminScreenTest;

TEST_F(ParametersScreenTest, SavedOptionsComeBackAndChecksStopTheSave) {
    // false opens the screen for a local database; the server test below passes true.
    ParametersScreen screen(prompter, false);
    screen.load();
    EXPECT_EQ(child<QComboBox>(screen, "myday")->currentText(), "7");

    // Backup at exit without a folder: nothing saved, the folder dialog opens.
    child<QCheckBox>(screen, "mdbback")->setChecked(true);
    // cancel answers the folder dialog, so no folder is chosen and no parameters file is written.
    prompter.cancel();
    click(screen, "saveButton");
    EXPECT_EQ(prompter.texts().first(), "你所选择的目录不存在请重新选择");
    EXPECT_FALSE(QFile::exists(settings::SystemParameters::filePath()));

    child<QDoubleSpinBox>(screen, "getnum")->setValue(-1);
    click(screen, "saveButton");
    EXPECT_EQ(prompter.last(), "输入数据必需大于或等于0");
    // A negative value is refused and the box is reset to 0.
    EXPECT_EQ(child<QDoubleSpinBox>(screen, "getnum")->value(), 0);

    child<QLineEdit>(screen, "path")->setText(folder());
    child<QDoubleSpinBox>(screen, "getnum")->setValue(2.7);
    child<QCheckBox>(screen, "rejifen")->setChecked(true);
    child<QComboBox>(screen, "myday")->setCurrentIndex(-1);
    click(screen, "saveButton");
    EXPECT_EQ(prompter.last(), "保存完毕");
    // 2.7 comes back as 2, with the fraction dropped.
    EXPECT_EQ(settings::SystemParameters::getnum(), 2);
    EXPECT_TRUE(settings::SystemParameters::rejifen());
    EXPECT_FALSE(settings::SystemParameters::prtpos());

    ParametersScreen again(prompter, false);
    again.load();
    EXPECT_TRUE(child<QCheckBox>(again, "mdbback")->isChecked());
    EXPECT_EQ(child<QLineEdit>(again, "path")->text(), folder());
    // An empty day selection (index -1) is saved and comes back empty.
    EXPECT_EQ(child<QComboBox>(again, "myday")->currentIndex(), -1);
}

TEST_F(ParametersScreenTest, ServerDatabaseTurnsTheExitBackupOff) {
    ParametersScreen screen(prompter, true);
    for (const char* name : {"mdbback", "showtip"})
        EXPECT_FALSE(child<QCheckBox>(screen, name)->isEnabled()) << name;
    EXPECT_FALSE(child<QLineEdit>(screen, "path")->isEnabled());
    EXPECT_EQ(child<QLabel>(screen, "serverNote")->text(), "数据库位于服务器上，请使用服务器的备份功能");
}

// The numbers typed at the keyboard count at the mouse click on "保存参数",
// the box typed in last not left before.
TEST_F(ParametersScreenTest, NumbersTypedAreSavedWithoutLeavingTheBox) {
    ParametersScreen screen(prompter, false);
    screen.load();
    // The window must be shown and active for typed keys to reach the spin boxes.
    showActive(screen);
    typeOver(child<QDoubleSpinBox>(screen, "getnum"), QStringLiteral("12"));
    typeOver(child<QDoubleSpinBox>(screen, "addnum"), QStringLiteral("50"));
    vd::test::click(child<QPushButton>(screen, "saveButton"));
    // Only the saved message appears, so no value was rejected.
    EXPECT_EQ(prompter.texts(), QStringList{"保存完毕"});
    EXPECT_EQ(settings::SystemParameters::getnum(), 12);
    EXPECT_EQ(settings::SystemParameters::addnum(), 50);
}

// Each restore keeps the data it replaced in syslib/: the screen says how many
// such copies there are and how much room they take.
TEST_F(ParametersScreenTest, ShowsTheCopiesRestoresKept) {
    ParametersScreen none(prompter, false);
    EXPECT_EQ(child<QLabel>(none, "safetyCopies")->text(), "恢复前保留的数据库副本：没有");

    // Three files start with the prefix, but a .db file and its .piclib.db file from the same
    // moment count as one copy, which gives 2. Their sizes add up to 1 + 0.5 + 1.5 = 3.0 MB. The
    // dated file without the prefix is left out of both figures.
    const std::pair<const char*, int> files[] = {
        {"syslib/恢复前2024-03-01(09-00-00).db", 1024 * 1024},
        {"syslib/恢复前2024-03-01(09-00-00).piclib.db", 512 * 1024},
        {"syslib/恢复前2024-03-04(17-30-00).db", 1536 * 1024},
        {"syslib/2024-03-05.db", 999'999},
    };
    for (const auto& [name, size] : files) {
        QFile file(path(QString::fromUtf8(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(size, 'x'));
    }
    ParametersScreen screen(prompter, false);
    EXPECT_EQ(child<QLabel>(screen, "safetyCopies")->text(),
              "恢复前保留的数据库副本：2 份，共 3.0 MB（在 syslib 文件夹中，文件名以“恢复前”开头，"
              "确认不再需要后可以删除）");
}

using ShopInfoDialogTest = AdminScreenTest;

TEST_F(ShopInfoDialogTest, NameAndTelephoneAreNeeded) {
    ShopInfoDialog dialog(prompter);
    dialog.load();
    click(dialog, "saveButton");
    EXPECT_EQ(prompter.last(), "门店名称不能为空");
    // The surrounding spaces are trimmed before saving, as the read-back shows.
    child<QLineEdit>(dialog, "softname")->setText(" 小王超市 ");
    click(dialog, "saveButton");
    EXPECT_EQ(prompter.last(), "联系电话不能为空");
    child<QLineEdit>(dialog, "softtel")->setText("123");
    click(dialog, "saveButton");
    EXPECT_EQ(prompter.last(), "保存完毕");
    const auto saved = settings::ShopInformation::read();
    EXPECT_EQ(saved.softname, "小王超市");
    // The address may stay empty; only name and telephone are required.
    EXPECT_TRUE(saved.address.isEmpty());

    ShopInfoDialog again(prompter);
    again.load();
    EXPECT_EQ(child<QLineEdit>(again, "softtel")->text(), "123");
}

using BackupDialogTest = AdminScreenTest;

TEST_F(BackupDialogTest, BackupThenRestoreFromTheChosenFiles) {
    BackupDialog dialog(*dm, prompter, clock);
    click(dialog, "backupButton");
    // A backup with no target file is refused.
    EXPECT_EQ(prompter.last(), "尚未输入要备份的文件名,请选选择存放目录,选择一下要保存的目录就行了");
    prompter.answer(folder());
    dialog.chooseFolder();
    // The file name comes from the clock's date inside the chosen folder.
    const QString target = QDir(folder()).filePath("2024-03-05.db");
    EXPECT_EQ(child<QLineEdit>(dialog, "ffe1")->text(), target);
    click(dialog, "backupButton");
    EXPECT_EQ(prompter.last(), "备份完毕");
    // This member exists only after the backup, so a successful restore brings the count back to
    // 0.
    addMember("A1", "x");

    int restored = 0;
    QObject::connect(&dialog, &BackupDialog::restored, [&] { ++restored; });
    const struct {
        QString file, message;
    } refusals[] = {
        {QDir(folder()).filePath("noextension"), "选择的数据库有错，请重新选择"},
        {QDir(folder()).filePath("gone.db"), "选择的数据库不存在，请重新选择"},
    };
    for (const auto& r : refusals) {
        // answer supplies the path to the file dialog, and yes confirms the restore question.
        prompter.answer(r.file).yes();
        dialog.chooseOldDatabase();
        click(dialog, "restoreButton");
        EXPECT_EQ(prompter.last(), r.message);
    }
    prompter.answer(target).yes();
    dialog.chooseOldDatabase();
    click(dialog, "restoreButton");
    EXPECT_EQ(prompter.last(), "恢复完毕，请退出系统重新登陆");
    // restored is emitted once, for the successful restore only.
    EXPECT_EQ(restored, 1);
    EXPECT_EQ(count("member"), 0);
}

using ClearDataDialogTest = AdminScreenTest;

TEST_F(ClearDataDialogTest, StartsNinetyDaysBackAndClearsOnYes) {
    dm->exec("INSERT INTO inpay (cardnum, mytime, pay) VALUES ('A', '2023-01-01 08:00:00', 5), "
             "('A', '2024-01-01 08:00:00', 5)");
    ClearDataDialog dialog(*dm, prompter, clock);
    // Without an unfinished clearing, the box starts 90 days before the clock.
    EXPECT_EQ(child<QDateTimeEdit>(dialog, "dt1")->dateTime(), clock.now().addDays(-90));
    {
        // The box shows the hour without a leading zero, as every time is shown.
        const FixedClock early(QDateTime(QDate(2024, 3, 6), QTime(9, 5, 7)));
        ClearDataDialog morning(*dm, prompter, early);
        // 2024-03-06 09:05:07 minus 90 days is 2023-12-07, counting February 2024 as 29 days.
        EXPECT_EQ(child<QDateTimeEdit>(morning, "dt1")->text(), "2023-12-07 9:05:07");
    }
    // Answering no leaves both rows in place.
    prompter.no();
    click(dialog, "startButton");
    EXPECT_EQ(count("inpay"), 2);
    prompter.yes();
    click(dialog, "startButton");
    // The cutoff is 2023-12-06 10:30, so only the 2023-01-01 row goes.
    EXPECT_EQ(count("inpay"), 1);
    auto* progress = child<QProgressBar>(dialog, "progress");
    EXPECT_EQ(progress->value(), progress->maximum()); // every batch done
    EXPECT_TRUE(prompter.last().contains("会员冲值记录 1 条")) << prompter.last().toStdString();
    EXPECT_TRUE(child<QLabel>(dialog, "pendingNote")->isHidden());
}

// A clearing that was cut short is offered again with its moment, and the
// next start finishes it.
TEST_F(ClearDataDialogTest, UnfinishedClearingIsOfferedAndFinished) {
    dm->exec("INSERT INTO inpay (cardnum, mytime, pay) VALUES ('A', '2023-01-01 08:00:00', 5), "
             "('A', '2023-08-01 08:00:00', 5)");
    // A clearlog row with no finished value marks a clearing that stopped part way.
    dm->exec("INSERT INTO clearlog (upto, started, step, mark) "
             "VALUES ('2023-06-01 12:00:00', '2024-03-01 09:00:00', 'inpay', '')");
    ClearDataDialog dialog(*dm, prompter, clock);
    // The box takes the unfinished clearing's cutoff instead of the 90-day default.
    EXPECT_EQ(child<QDateTimeEdit>(dialog, "dt1")->text(), "2023-06-01 12:00:00");
    auto* note = child<QLabel>(dialog, "pendingNote");
    EXPECT_FALSE(note->isHidden());
    EXPECT_EQ(note->text(),
              "上次的数据清理（清理 2023-06-01 12:00:00 之前的记录）没有完成，点“开始清理”会先把它完成。");
    prompter.yes();
    click(dialog, "startButton");
    // With the 2023-06-01 cutoff, the 2023-01-01 row goes and the 2023-08-01 row stays, although
    // the 90-day default would also have cleared it.
    EXPECT_EQ(count("inpay"), 1);
    EXPECT_TRUE(note->isHidden());
    // Finishing sets the finished column, so no unfinished clearing remains.
    EXPECT_EQ(count("clearlog", "finished IS NULL"), 0);
}

} // namespace
} // namespace vd::test

namespace vd::test {
namespace {

using FieldExtensionScreenTest = AdminScreenTest;

// Add two fields, import both by double click, move the first down and save:
// the table has them in the new order and the member row is intact.
TEST_F(FieldExtensionScreenTest, AddImportReorderThroughTheWindow) {
    FieldExtensionScreen screen(*dm, prompter);
    screen.prepare();
    // The name box starts with the prefix "u".
    EXPECT_EQ(child<QLineEdit>(screen, "Edit1")->text(), "u");
    for (const char* name : {"ucolor", "usize"}) {
        child<QLineEdit>(screen, "Edit1")->setText(name);
        child<QLineEdit>(screen, "Edit2")->setText("属性");
        child<QComboBox>(screen, "fc2")->setCurrentIndex(0);
        child<QLineEdit>(screen, "Edit3")->setText("20");
        click(screen, "addButton");
        EXPECT_EQ(prompter.last(), "字段新增完毕");
    }
    auto* dictionary = child<QTableWidget>(screen, "ag2");
    ASSERT_EQ(dictionary->rowCount(), 2);
    for (int row : {0, 1}) {
        prompter.yes();
        // Each import asks first, so a yes is queued before each call.
        screen.importField(row);
        EXPECT_EQ(prompter.last(), "字段添加完毕");
    }
    // The member row holds values in both new columns to show that reordering keeps the data.
    dm->insert("member", {{"cardnum", "A1"}, {"ucolor", "红"}, {"usize", "L"}});

    auto* columns = child<QTableWidget>(screen, "ag1");
    ASSERT_EQ(columns->rowCount(), 2);
    screen.selectColumn(0);
    EXPECT_EQ(child<QLabel>(screen, "Label13")->text(), "字符型");
    click(screen, "downButton");
    EXPECT_EQ(columns->item(0, 1)->text(), "usize");
    // Column 0 numbers positions from 1, so the moved field is now numbered 1.
    EXPECT_EQ(columns->item(0, 0)->text(), "1");
    click(screen, "saveOrderButton");
    EXPECT_EQ(prompter.last(), "保存完毕");
    const QStringList table = dm->columns("member");
    // Saving the order changes the column order of the member table itself.
    EXPECT_LT(table.indexOf("usize"), table.indexOf("ucolor"));
    const auto row = dm->selectOne("SELECT * FROM member WHERE cardnum = 'A1'");
    EXPECT_EQ(row->text("ucolor"), "红");
    EXPECT_EQ(row->text("usize"), "L");
}

} // namespace
} // namespace vd::test

namespace vd::test {
namespace {

// The screens again, on both backends and with the operator's own keys and
// clicks.
class AdminOnBothTest : public MemberDbTest {
protected:
    void SetUp() override {
        MemberDbTest::SetUp();
        // Setup stops early when no database was opened for this backend.
        if (!dm)
            return;
        createAdministrator(*dm, QStringLiteral("boss"), *hashPassword(QStringLiteral("root1")));
    }
    static void show(QWidget& window) {
        // A fixed size and a wait for exposure give the widgets real geometry for clicks at
        // computed points.
        window.resize(1366, 768);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
    // A click on the round or square box of a radio button or check box.
    static void tick(QAbstractButton* button) {
        QStyleOptionButton option;
        option.initFrom(button);
        // Radio buttons and check boxes have different indicator elements; the click goes to the
        // centre of the matching one.
        const auto element = qobject_cast<QRadioButton*>(button) ? QStyle::SE_RadioButtonIndicator
                                                                 : QStyle::SE_CheckBoxIndicator;
        QTest::mouseClick(button, Qt::LeftButton, {},
                          button->style()->subElementRect(element, &option, button).center());
    }
    static void press(QWidget& parent, const char* name) {
        QTest::mouseClick(child<QPushButton>(parent, name), Qt::LeftButton);
    }
    static void type(QWidget& parent, const char* name, const QString& text) {
        auto* edit = child<QLineEdit>(parent, name);
        edit->setFocus();
        // Ctrl+A followed by Delete removes any existing text before the new text is typed.
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(edit, Qt::Key_Delete);
        QTest::keyClicks(edit, text);
    }
    // A click on a cell of a grid, as the operator makes it.
    static void clickCell(QTableWidget& grid, int row, int column, bool twice = false) {
        // The click lands at the centre of the cell's visual rectangle, in viewport coordinates.
        const QPoint at = grid.visualRect(grid.model()->index(row, column)).center();
        QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, at);
        // The second press of a double click arrives as the double click.
        if (twice) {
            QTest::mouseDClick(grid.viewport(), Qt::LeftButton, {}, at);
            // The release completes the double click that mouseDClick began.
            QTest::mouseRelease(grid.viewport(), Qt::LeftButton, {}, at);
        }
    }
    static QStringList texts(const QTableWidget& grid, int column) {
        QStringList out;
        for (int row = 0; row < grid.rowCount(); ++row)
            out << (grid.item(row, column) ? grid.item(row, column)->text() : QString());
        return out;
    }

    ScriptedPrompter prompter;
};

using UsersOnBothTest = AdminOnBothTest;

// A name that differs from a user's only in letter case is taken; the user
// signed in cannot be deleted, another administrator can.
TEST_P(UsersOnBothTest, NamesDifferingInCaseAreTakenAndTheSignedInUserStays) {
    // true makes "second" a second administrator, so deleting it does not run into the
    // only-administrator refusal.
    ASSERT_TRUE(UserAccounts(*dm)
                    .add(QStringLiteral("second"), QStringLiteral("two"), QStringLiteral("root1"), true)
                    .ok);
    UsersDialog dialog(*dm, prompter, Session{QStringLiteral("boss"), true, Rights::all()});
    dialog.prepare();
    show(dialog);
    auto* list = child<QTableWidget>(dialog, "ug1");
    const QList<QRadioButton*> operations = child<QWidget>(dialog, "rg1")->findChildren<QRadioButton*>();
    // Index 0 of the five operations adds a user and index 1 deletes one.
    ASSERT_EQ(operations.size(), 5);

    const struct {
        QString name, message;
        int users;
    } adds[] = {
        {"BOSS", "该用户名已存在，请换名", 2},
        {" Second ", "该用户名已存在，请换名", 2},
        {"boss2", "新用户添加完毕，该用户尚未有任何权限，请为该用户授给相应的权限", 3},
        {"Boss2", "该用户名已存在，请换名", 3},
    };
    // Names are compared ignoring case and surrounding spaces: "BOSS" and " Second " collide with
    // existing users, and "Boss2" collides with the "boss2" added just before.
    for (const auto& a : adds) {
        SCOPED_TRACE(a.name.toStdString());
        tick(operations.at(0));
        type(dialog, "fe1", a.name);
        type(dialog, "fe2", QStringLiteral("abc"));
        type(dialog, "fe6", QStringLiteral("root1"));
        press(dialog, "saveUser");
        EXPECT_EQ(prompter.last(), a.message);
        EXPECT_EQ(list->rowCount(), a.users);
    }
    EXPECT_EQ(texts(*list, 1), (QStringList{"boss", "second", "boss2"}));

    // The user signed in: refused before the question.
    clickCell(*list, 0, 1);
    tick(operations.at(1));
    type(dialog, "paf", QStringLiteral("root1"));
    // The prompter is cleared so the check shows that only the refusal appeared, without a
    // question.
    prompter.clear();
    press(dialog, "confirmDelete");
    EXPECT_EQ(prompter.texts(), QStringList{"不能删除当前登录的用户"});
    EXPECT_EQ(list->rowCount(), 3);

    // The paf box still holds root1, and the queued yes answers the confirmation.
    clickCell(*list, 1, 1);
    prompter.yes();
    press(dialog, "confirmDelete");
    EXPECT_EQ(prompter.last(), "删除完毕");
    EXPECT_EQ(texts(*list, 1), (QStringList{"boss", "boss2"}));
}

using FieldExtensionOnBothTest = AdminOnBothTest;

// An older dictionary row spelt "Uabc" is imported under that name, shows its
// caption in the column list and takes a changed caption and length; the
// dictionary list then shows every row of the dictionary.
TEST_P(FieldExtensionOnBothTest, MixedCaseFieldImportsAndChanges) {
    // The dictionary row is inserted directly, bypassing the screen, with a mixed-case name.
    dm->insert("ddfiled",
               {{"fiel_name", "Uabc"}, {"fiel_cname", "旧名"}, {"fiel_type", "C"}, {"fiel_len", 20}});
    const int dictionaryRows = count("ddfiled");
    FieldExtensionScreen screen(*dm, prompter);
    screen.prepare();
    show(screen);
    auto* dictionary = child<QTableWidget>(screen, "ag2");
    auto* columns = child<QTableWidget>(screen, "ag1");
    // Before the import the dictionary list shows only this row; after the change it shows every
    // dictionary row.
    ASSERT_EQ(texts(*dictionary, 1), QStringList{"Uabc"});

    prompter.yes();
    // The double click imports the field, and the queued yes answers its question.
    clickCell(*dictionary, 0, 1, true);
    EXPECT_EQ(prompter.last(), "字段添加完毕");
    ASSERT_EQ(columns->rowCount(), 1);
    // Compared in lower case because the backends keep the name's case differently.
    EXPECT_EQ(columns->item(0, 1)->text().toLower(), "uabc");
    EXPECT_EQ(columns->item(0, 2)->text(), "旧名");
    // PostgreSQL keeps every column name in lower case.
    EXPECT_TRUE(dm->columns("member").contains(isSqlite() ? "Uabc" : "uabc"));

    clickCell(*columns, 0, 1);
    EXPECT_EQ(child<QLabel>(screen, "Label13")->text(), "字符型");
    auto* length = child<QSpinBox>(screen, "UpDown1");
    EXPECT_EQ(length->value(), 20);
    type(screen, "fe2", QStringLiteral("Colour"));
    length->setFocus();
    // One press of the up key raises the length from 20 to 21.
    QTest::keyClick(length, Qt::Key_Up);
    press(screen, "changeButton");
    EXPECT_EQ(prompter.last(), "修改完毕");

    // The lookup uses the exact mixed-case name, so the dictionary row keeps its original
    // spelling.
    const auto row = dm->selectOne("SELECT fiel_cname, fiel_len FROM ddfiled WHERE fiel_name = 'Uabc'");
    ASSERT_TRUE(row);
    EXPECT_EQ(row->text("fiel_cname"), "Colour");
    EXPECT_EQ(row->integer("fiel_len"), 21);
    EXPECT_EQ(columns->item(0, 2)->text(), "Colour");
    EXPECT_EQ(dictionary->rowCount(), dictionaryRows);
    EXPECT_TRUE(texts(*dictionary, 1).contains("cardnum"));
}

// Instantiates each suite once per backend.
VD_ON_BOTH_BACKENDS(UsersOnBothTest);
VD_ON_BOTH_BACKENDS(FieldExtensionOnBothTest);

} // namespace
} // namespace vd::test
