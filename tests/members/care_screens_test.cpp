/*
 * Drives the two member-care screens through their widgets, as an operator would. BirthdayScreen
 * lists members for a birthday period chosen by link label, 25 rows per page with a balance
 * footer. It builds a send list from ticked rows, writes and opens a phone file, exports, and
 * prints a grid report. ReferralReportScreen lists the members a card referred. Widgets are found
 * by object name, prompts go to a ScriptedPrompter and printing goes to RecordingSink, and opening
 * the phone file calls a lambda that records the path and returns openerWorks.
 */
#include "member_fixture.h"
#include "members/birthday_screen.h"
#include "members/card_lookup_panel.h"
#include "members/referral_report_screen.h"
#include "reports/grid_report.h"
#include "support/scripted_dialogs.h"
#include "support/scripted_prompter.h"
#include "ui/link_label.h"
#include "ui/list_model.h"
#include "ui/list_panel.h"
#include "util/clock.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QToolButton>
#include <gtest/gtest.h>

namespace vd::test {
namespace {

// Looks a widget up by object name and records a non-fatal failure naming it when absent,
// returning null.
template <typename T> T* child(const QWidget& screen, const char* name) {
    T* found = screen.findChild<T*>(QLatin1String(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
}

// Display text of column c for every row, top to bottom.
QStringList column(const QAbstractItemModel& model, int c) {
    QStringList texts;
    for (int r = 0; r < model.rowCount(); ++r)
        texts << model.index(r, c).data().toString();
    return texts;
}

// Keeps the last grid report sent to print.
class RecordingSink final : public ReportSink {
public:
    // ASSERT_NE returns only from show, so a report that is not a grid leaves printed as it was
    // and fails the test.
    void show(const Report& report) override {
        const auto* grid = dynamic_cast<const GridReport*>(&report);
        ASSERT_NE(grid, nullptr);
        // emplace replaces any earlier report, so printed holds the last one shown.
        printed.emplace(*grid);
    }
    std::optional<GridReport> printed;
};

class BirthdayScreenTest : public MemberScreenTest {
protected:
    // prepare is called last, after the report sink and file opener are set.
    std::unique_ptr<BirthdayScreen> makeScreen() {
        auto screen = std::make_unique<BirthdayScreen>(*dm, prompter, clock);
        screen->setReportSink(sink);
        screen->setFileOpener([this](const QString& path) {
            opened << path;
            return openerWorks;
        });
        screen->prepare();
        return screen;
    }
    // addMember sets card, name and phone. Birthday month, day and balance (yuer) are then written
    // by card number.
    void addBorn(const QString& card, const QString& name, const QString& tel, int month, int day,
                 double balance = 0) {
        addMember(card, name, tel);
        dm->exec(QStringLiteral("UPDATE member SET month = ?, day = ?, yuer = ? WHERE cardnum = ?"),
                 {month, day, balance, card});
    }
    // Emits clicked on the first LinkLabel whose text matches exactly, and records a failure if
    // none does.
    static void clickLink(const QWidget& screen, const QString& text) {
        for (LinkLabel* link : screen.findChildren<LinkLabel*>())
            if (link->text() == text) {
                emit link->clicked();
                return;
            }
        ADD_FAILURE() << "no link " << text.toStdString();
    }
    static const QAbstractItemModel& grid(const QWidget& screen) {
        return *child<QTableView>(screen, "DBGridEh1")->model();
    }
    // Each row of the ag2 send table as its cells joined by '|', with an empty cell where no item
    // is set.
    static QStringList sendRows(const QWidget& screen) {
        auto* sent = child<QTableWidget>(screen, "ag2");
        QStringList rows;
        for (int r = 0; r < sent->rowCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < sent->columnCount(); ++c)
                cells << (sent->item(r, c) ? sent->item(r, c)->text() : QString());
            rows << cells.join(u'|');
        }
        return rows;
    }

    ScriptedPrompter prompter;
    // Today is 2024-12-31, so tomorrow is Jan 1, and printed footers carry this time.
    FixedClock clock{QDateTime(QDate(2024, 12, 31), QTime(9, 5, 7))};
    RecordingSink sink;
    QStringList opened;
    bool openerWorks = true;
};

// From Dec 31, tomorrow is Jan 1: J2 leads as the newest, numbered 1, and the footer sums 10.1 +
// 0.2 = 10.3. The next three days run Dec 31 to Jan 3, adding D31 and J3 for 16.3. Yesterday, Dec
// 30, has no one, which prompts, empties the grid, sets the footer to 0 and shows the empty-list
// label.
TEST_F(BirthdayScreenTest, ALinkListsThatPeriodNewestFirstWithItsBalanceTotal) {
    addBorn("J1", "元旦甲", "13900000001", 1, 1, 10.1);
    addBorn("D31", "除夕", "13900000002", 12, 31, 5);
    addBorn("J2", "元旦乙", "13900000003", 1, 1, 0.2);
    addBorn("J3", "一月三", "13900000004", 1, 3, 1);
    const auto screen = makeScreen();
    EXPECT_EQ(grid(*screen).rowCount(), 0);

    clickLink(*screen, QStringLiteral("明天生日"));
    EXPECT_EQ(column(grid(*screen), 1), QStringList({"J2", "J1"}));
    EXPECT_EQ(column(grid(*screen), 0), QStringList({"1", "2"}));
    EXPECT_EQ(column(grid(*screen), 4), QStringList({"1", "1"}));
    EXPECT_EQ(screen->footerTotal(), QStringLiteral("10.3"));
    EXPECT_FALSE(screen->grab().isNull()); // the footer paints beside the grid
    EXPECT_EQ(child<QLabel>(*screen, "Label4")->text(), QStringLiteral("共有记录数：2"));

    clickLink(*screen, QStringLiteral("未来三天生日"));
    EXPECT_EQ(column(grid(*screen), 1), QStringList({"J3", "J2", "D31", "J1"}));
    EXPECT_EQ(screen->footerTotal(), QStringLiteral("16.3"));
    EXPECT_TRUE(prompter.texts().isEmpty());

    clickLink(*screen, QStringLiteral("昨天生日"));
    EXPECT_EQ(prompter.texts(), QStringList({"该时间段内没有发现任何数据哦"}));
    EXPECT_EQ(grid(*screen).rowCount(), 0);
    EXPECT_EQ(screen->footerTotal(), QStringLiteral("0"));
    const auto empty = screen->findChildren<QLabel*>();
    EXPECT_TRUE(std::any_of(empty.begin(), empty.end(), [](QLabel* label) {
        return label->text() == QStringLiteral("没有符合条件数据哦") && !label->isHidden();
    }));
}

// Paging before any list prompts once. With 30 members born 12/31, the footer sums only the shown
// page: balances 6..30 give 450, then 1..5 give 15 on page two. The page-number field reads 2 and
// cannot be edited.
TEST_F(BirthdayScreenTest, PagesOfTwentyFiveTotalOnlyTheRowsShown) {
    const auto screen = makeScreen();
    child<QPushButton>(*screen, "btnNext")->click();
    ASSERT_EQ(prompter.texts().size(), 1);
    prompter.clear();

    for (int i = 1; i <= 30; ++i)
        addBorn(QStringLiteral("M%1").arg(i, 2, 10, QLatin1Char('0')), QStringLiteral("寿星"), {}, 12, 31, i);
    clickLink(*screen, QStringLiteral("今天生日"));
    EXPECT_EQ(grid(*screen).rowCount(), 25);
    EXPECT_EQ(column(grid(*screen), 1).front(), QStringLiteral("M30"));
    EXPECT_EQ(screen->footerTotal(), QStringLiteral("450")); // 30 + 29 + ... + 6
    child<QPushButton>(*screen, "btnNext")->click();
    EXPECT_EQ(column(grid(*screen), 1), QStringList({"M05", "M04", "M03", "M02", "M01"}));
    EXPECT_EQ(child<QLineEdit>(*screen, "edtPageNO")->text(), QStringLiteral("2"));
    EXPECT_TRUE(child<QLineEdit>(*screen, "edtPageNO")->isReadOnly());
    EXPECT_EQ(screen->footerTotal(), QStringLiteral("15"));
    EXPECT_TRUE(prompter.texts().isEmpty());
}

// With nothing ticked, SpeedButton2 shows one question prompt. The list runs E D C B A. Ticking
// rows 0, 2 and 4 and then inverting leaves D and B, which the send list renumbers from 1 with an
// empty last column. Select-all sends all five and moves the tabs to index 1.
TEST_F(BirthdayScreenTest, TickedMembersBecomeTheSendListAndItsPhoneFile) {
    addBorn("A", "甲", "13800000001", 12, 31);
    addBorn("B", "乙", "13800000002", 12, 31);
    addBorn("C", "丙", "", 12, 31);
    addBorn("D", "丁", "13800000004", 12, 31);
    addBorn("E", "", "13800000005", 12, 31);
    const auto screen = makeScreen();

    child<QToolButton>(*screen, "SpeedButton2")->click();
    ASSERT_EQ(prompter.shown().size(), 1u);
    EXPECT_EQ(prompter.shown()[0].caption, QStringLiteral("系统提示"));
    EXPECT_EQ(prompter.shown()[0].text, QStringLiteral("请选择要打印的行!"));
    EXPECT_EQ(prompter.shown()[0].icon, Prompter::Icon::Question);
    prompter.clear();

    clickLink(*screen, QStringLiteral("今天生日")); // E D C B A
    ListModel& model = screen->list().model();
    for (const int row : {0, 2, 4})
        model.setData(model.index(row, 0), Qt::Checked, Qt::CheckStateRole);
    clickLink(*screen, QStringLiteral("反选"));
    EXPECT_EQ(model.checkedRows(), std::vector<int>({1, 3}));
    child<QToolButton>(*screen, "SpeedButton2")->click();
    EXPECT_EQ(sendRows(*screen), QStringList({"1|丁|13800000004|", "2|乙|13800000002|"}));

    clickLink(*screen, QStringLiteral("全选"));
    child<QToolButton>(*screen, "SpeedButton2")->click();
    EXPECT_EQ(child<QTabWidget>(*screen, "")->currentIndex(), 1);
    EXPECT_EQ(sendRows(*screen).size(), 5);
    EXPECT_EQ(sendRows(*screen).front(), QStringLiteral("1||13800000005|"));

    clickLink(*screen, QStringLiteral("取消所选"));
    model.setData(model.index(1, 0), Qt::Checked, Qt::CheckStateRole);
    model.setData(model.index(2, 0), Qt::Checked, Qt::CheckStateRole);
    model.setData(model.index(3, 0), Qt::Checked, Qt::CheckStateRole);
    // Rows 1 to 3 (D, C, B) are ticked, so the file holds C's empty phone as an empty middle line
    // and is then opened.
    child<QToolButton>(*screen, "SpeedButton2")->click();
    child<QToolButton>(*screen, "SpeedButton4")->click();
    QFile file(path(QStringLiteral("tel.txt")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("13800000004\r\n\r\n13800000002\r\n"));
    EXPECT_EQ(opened, QStringList({path(QStringLiteral("tel.txt"))}));
    EXPECT_TRUE(prompter.texts().isEmpty());

    // When the opener reports failure, exactly one prompt explains it.
    openerWorks = false;
    child<QToolButton>(*screen, "SpeedButton4")->click();
    ASSERT_EQ(prompter.texts().size(), 1);
    EXPECT_TRUE(prompter.last().startsWith(QStringLiteral("无法用文本编辑器打开")));

    prompter.clear();
    // The answered path gets ".xls" appended.
    prompter.answer(path(QStringLiteral("生日")));
    child<QToolButton>(*screen, "SpeedButton3")->click();
    EXPECT_TRUE(QFile::exists(path(QStringLiteral("生日.xls"))));
}

// Printing with nothing listed prompts and prints nothing. Otherwise rows print in list order, B
// before A, followed by a total row.
TEST_F(BirthdayScreenTest, PrintsTheListedRowsWithTheirTotalUnderTheListHeader) {
    const auto screen = makeScreen();
    child<QToolButton>(*screen, "SpeedButton1")->click();
    EXPECT_EQ(prompter.texts(), QStringList({"无数据可打印"}));
    EXPECT_FALSE(sink.printed);
    prompter.clear();

    addBorn("A", "甲", "1", 1, 1, 2.5);
    addBorn("B", "乙", "2", 1, 1, 0.25);
    clickLink(*screen, QStringLiteral("明天生日"));
    child<QToolButton>(*screen, "SpeedButton1")->click();
    ASSERT_TRUE(sink.printed);
    const GridTable& table = sink.printed->table();
    EXPECT_EQ(table.headings, QStringList({"序号", "会员卡号", "姓名", "手机号", "会员生日\n月份",
                                           "会员生日\n日", "账户余额"}));
    ASSERT_EQ(table.rows.size(), 3);
    EXPECT_EQ(table.rows[0], QStringList({"1", "B", "乙", "2", "1", "1", "0.25"}));
    // The total row fills only the card-number column with its label and the balance column with
    // 2.5 + 0.25 = 2.75.
    EXPECT_EQ(table.rows[2], QStringList({"", "总计：", "", "", "", "", "2.75"}));
    const GridReport::PageFrame& frame = sink.printed->frame();
    // Three header parts, with the title in the middle.
    EXPECT_EQ(frame.header, QStringList({"", "即将过生日会员列表", ""}));
    // The hour has no leading zero, and the page number comes from the argument.
    EXPECT_EQ(frame.footerOf(2), QStringLiteral(" 制表日期：2024-12-31 9:05:07    第2页"));
    EXPECT_TRUE(prompter.texts().isEmpty());
}

class ReferralScreenTest : public MemberScreenTest {
protected:
    std::unique_ptr<ReferralReportScreen> makeScreen() {
        auto screen = std::make_unique<ReferralReportScreen>(*dm, prompter, dialogs);
        screen->prepare();
        return screen;
    }
    // Adds a gold-level member with a name and phone made from the card, then sets its referrer
    // (tuiper) and registration time.
    void addReferred(const QString& card, const QString& referrer, const QDateTime& registered) {
        addMember(card, QStringLiteral("名") + card, QStringLiteral("tel") + card,
                  QStringLiteral("金卡会员"));
        dm->exec(QStringLiteral("UPDATE member SET tuiper = ?, regdate = ? WHERE cardnum = ?"),
                 {referrer, registered, card});
    }
    // Types the card into re1 and clicks sb1, the same object names CardLookupPanel uses.
    static void find(const ReferralReportScreen& screen, const QString& card) {
        child<QLineEdit>(screen, "re1")->setText(card);
        child<QPushButton>(screen, "sb1")->click();
    }
    // Every row of the ag1 grid as its cells joined by '|'.
    static QStringList rows(const ReferralReportScreen& screen) {
        const QAbstractItemModel& model = *child<QTableView>(screen, "ag1")->model();
        QStringList texts;
        for (int r = 0; r < model.rowCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < model.columnCount(); ++c)
                cells << model.index(r, c).data().toString();
            texts << cells.join(u'|');
        }
        return texts;
    }

    ScriptedPrompter prompter;
    ScriptedDialogs dialogs;
};

// Only members whose referrer is R1 are listed, newest registration first. A midnight registration
// shows its date alone, while X2's 10:30 also shows its time. The count is prompted and the name
// label shows the referrer. X1 referred no one, so the list empties and the count is 0.
TEST_F(ReferralScreenTest, ListsWhomTheMemberReferredNewestFirstWithTheirCount) {
    addMember("R1", "推荐人");
    addReferred("X1", "R1", QDateTime(QDate(2024, 1, 1), QTime(0, 0)));
    addReferred("X2", "R1", QDateTime(QDate(2024, 2, 1), QTime(10, 30)));
    addReferred("X3", "R1", QDateTime(QDate(2023, 5, 1), QTime(0, 0)));
    addReferred("Y1", "R2", QDateTime(QDate(2024, 2, 1), QTime(0, 0)));
    const auto screen = makeScreen();

    find(*screen, QStringLiteral("  R1 "));
    EXPECT_EQ(rows(*screen),
              QStringList({"1|X2|名X2|金卡会员|telX2|2024-02-01 10:30:00",
                           "2|X1|名X1|金卡会员|telX1|2024-01-01", "3|X3|名X3|金卡会员|telX3|2023-05-01"}));
    EXPECT_EQ(prompter.texts(), QStringList({"该会员共推荐了3名会员"}));
    EXPECT_EQ(child<QLabel>(*screen, "name")->text(), QStringLiteral("推荐人"));

    prompter.clear();
    prompter.answer(path(QStringLiteral("下线")));
    child<QToolButton>(*screen, "SpeedButton4")->click();
    EXPECT_TRUE(QFile::exists(path(QStringLiteral("下线.xls"))));
    EXPECT_TRUE(prompter.last().startsWith(QStringLiteral("导出完毕"))) << prompter.last().toStdString();

    prompter.clear();
    find(*screen, QStringLiteral("X1"));
    EXPECT_TRUE(rows(*screen).isEmpty());
    EXPECT_EQ(prompter.texts(), QStringList({"该会员共推荐了0名会员"}));
}

// A blank card prompts and keeps the earlier list. For the unknown card GONE, the not-found prompt
// comes first, yet the members it referred are still listed and counted, and the name label keeps
// the previous member.
TEST_F(ReferralScreenTest, BlankAndUnknownCards) {
    addMember("R1", "推荐人");
    addReferred("X1", "R1", QDateTime(QDate(2024, 1, 1), QTime(0, 0)));
    addReferred("Z1", "GONE", QDateTime(QDate(2024, 1, 1), QTime(0, 0)));
    const auto screen = makeScreen();
    find(*screen, QStringLiteral("R1"));
    prompter.clear();

    find(*screen, QStringLiteral("  "));
    EXPECT_EQ(prompter.texts(), QStringList({"请输入要会员卡号哦"}));
    EXPECT_EQ(rows(*screen).size(), 1); // nothing listed anew

    prompter.clear();
    find(*screen, QStringLiteral("GONE"));
    EXPECT_EQ(prompter.texts(),
              QStringList({"没有找到该会员，请确定卡号是否输错了", "该会员共推荐了1名会员"}));
    EXPECT_EQ(rows(*screen), QStringList({"1|Z1|名Z1|金卡会员|telZ1|2024-01-01"}));
    EXPECT_EQ(child<QLabel>(*screen, "name")->text(), QStringLiteral("推荐人")); // the block as it was
}

} // namespace
} // namespace vd::test
