/*
 * Drives the member list screen through its child widgets, found by object name, against the
 * fixture database. The tests cover the level and status tree, paging, search checks, column
 * settings, rights, deletion, printing and Excel export. Each test adds members through the
 * fixture and builds the screen with makeScreen, which sets two right flags on the session and
 * calls prepare. It then clicks buttons or emits tree and grid signals, and reads the grid model,
 * header and labels. The scripted prompter and dialogs record each shown text and caption, and
 * answer with queued replies or callbacks. column fetches every lazily loaded row before reading,
 * so paged and unpaged listings compare in full.
 */
#include "members/member_list_screen.h"

#include "data/settings.h"
#include "member_fixture.h"
#include "members/column_dialog.h"
#include "members/member_form.h"
#include "reports/grid_report.h"
#include "support/case_names.h"
#include "support/scripted_dialogs.h"
#include "support/scripted_prompter.h"
#include "util/clock.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace vd::test {
namespace {

// Shown when a paging button is pressed while the grid is not a paged listing: after "all results"
// is checked, after a search, or after the column settings emptied the grid.
const QString kNoPaging =
    QStringLiteral("当前状态不可用，您执行的可能是列出所有数据或没有找到任何数据，无法进行分页查看");

// Adds the screen, its scripted prompter and dialogs, a fixed clock and a session on top of the
// member fixture.
class MemberListTest : public MemberScreenTest {
protected:
    // The list as a clerk sees it who may change (`d7`) and delete (`d8`) members or not.
    std::unique_ptr<MemberListScreen> makeScreen(bool change = true, bool remove = true) {
        // The right numbers count from one while the d array is indexed from zero, so one is
        // subtracted from each.
        session.rights.d[kRightEditMember - 1] = change ? 1 : 0;
        session.rights.d[kRightDeleteMember - 1] = remove ? 1 : 0;
        auto screen = std::make_unique<MemberListScreen>(*dm, prompter, clock, dialogs, &session);
        // Every test reads the screen only after prepare; the first test checks what a prepared
        // screen shows before any listing.
        screen->prepare();
        return screen;
    }
    // The member form the next double click or "修改资料" opens: its card and mode.
    void expectMemberForm() {
        // Each call queues one answer for the next MemberFormDialog. The callback records the
        // form's Edit1 text (the card) and its mode into opened, so a test expecting two forms
        // calls this twice.
        dialogs.answer<MemberFormDialog>([this](MemberFormDialog& form) {
            opened.emplace_back(form.findChild<QLineEdit*>(QStringLiteral("Edit1"))->text(), form.mode());
        });
    }

    template <typename T> static T* child(const QWidget& screen, const char* name) {
        T* found = screen.findChild<T*>(QLatin1String(name));
        // A missing widget is reported by its object name, but null is still returned to the
        // caller.
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    static void clickNode(const QWidget& screen, const QString& text) {
        auto* tree = child<QTreeWidget>(screen, "rt1");
        // MatchRecursive is needed because level and status names sit under top nodes; requiring
        // exactly one hit keeps a text that appears twice from clicking the wrong node.
        const QList<QTreeWidgetItem*> found = tree->findItems(text, Qt::MatchExactly | Qt::MatchRecursive, 0);
        ASSERT_EQ(found.size(), 1) << text.toStdString();
        // The signal is emitted directly, so no mouse position or visible tree is needed.
        emit tree->itemClicked(found.front(), 0);
    }
    static QAbstractItemModel* grid(const QWidget& screen) {
        return child<QTableView>(screen, "ag1")->model();
    }
    // A column of the whole list, also the rows a long list reads only when scrolled to.
    static QStringList column(const QWidget& screen, int c) {
        QAbstractItemModel* model = grid(screen);
        // A long list only loads rows as it is scrolled, so fetching until canFetchMore is false
        // makes, for example, all 30 rows of an unpaged level countable.
        while (model->canFetchMore({}))
            model->fetchMore({});
        QStringList texts;
        for (int r = 0; r < model->rowCount(); ++r)
            texts << model->index(r, c).data().toString();
        return texts;
    }
    static QStringList headers(const QWidget& screen) {
        QAbstractItemModel* model = grid(screen);
        QStringList texts;
        for (int c = 0; c < model->columnCount(); ++c)
            texts << model->headerData(c, Qt::Horizontal).toString();
        return texts;
    }
    static QString label(const QWidget& screen, const char* name) {
        return child<QLabel>(screen, name)->text();
    }
    static void search(const QWidget& screen, int field, const QString& text) {
        // In these tests index 0 searches names, 1 card numbers and 2 phone numbers.
        child<QComboBox>(screen, "ComboBox1")->setCurrentIndex(field);
        child<QLineEdit>(screen, "Edit1")->setText(text);
        child<QPushButton>(screen, "Button1")->click();
    }

    ScriptedPrompter prompter;
    ScriptedDialogs dialogs;
    // A fixed time keeps anything the screen stamps with the clock repeatable.
    FixedClock clock{QDateTime(QDate(2024, 5, 1), QTime(9, 0))};
    // The card and mode of each member form opened, in order.
    std::vector<std::pair<QString, int>> opened;
    // The rights are left empty here and filled by makeScreen.
    Session session{QStringLiteral("收银员"), false, {}};
};

TEST_F(MemberListTest, PreparedScreenShowsTheDefaultColumnsAndAnEmptyGrid) {
    const auto screen = makeScreen();
    // The serial column comes first and is not one of the stored display columns.
    EXPECT_EQ(headers(*screen), QStringList({"序号", "卡号", "姓名", "余额", "累计消费", "手机"}));
    EXPECT_EQ(grid(*screen)->rowCount(), 0);
    // Before any listing the page label uses this shorter wording, and the record count uses an
    // ASCII colon; after a listing both wordings change, as later tests show.
    EXPECT_EQ(label(*screen, "tip"), QStringLiteral("共 0 页"));
    EXPECT_EQ(label(*screen, "Label4"), QStringLiteral("共有记录数:0"));
    EXPECT_FALSE(child<QWidget>(*screen, "pnl")->isHidden());
    EXPECT_EQ(child<QComboBox>(*screen, "ComboBox1")->currentText(), QStringLiteral("姓名"));
    auto* tree = child<QTreeWidget>(*screen, "rt1");
    ASSERT_EQ(tree->topLevelItemCount(), 2);
    EXPECT_TRUE(tree->topLevelItem(0)->isExpanded());
    // The second top node holds three children, the card status nodes that the status test clicks.
    EXPECT_EQ(tree->topLevelItem(1)->childCount(), 3);
}

TEST_F(MemberListTest, ALevelOfThirtyMembersIsPagedUnlessAllResultsAreAskedFor) {
    for (int i = 1; i <= 30; ++i)
        addMember(QStringLiteral("S%1").arg(i, 3, 10, QLatin1Char('0')), QStringLiteral("银%1").arg(i), {},
                  QStringLiteral("银卡会员"));
    addMember(QStringLiteral("P001"), QStringLiteral("普通"));
    const auto screen = makeScreen();
    const QList<QTreeWidgetItem*> node =
        child<QTreeWidget>(*screen, "rt1")
            ->findItems(QStringLiteral("银卡会员"), Qt::MatchExactly | Qt::MatchRecursive);
    ASSERT_EQ(node.size(), 1);
    // The tree's second column holds the number of members at that level.
    EXPECT_EQ(node.front()->text(1), QStringLiteral("30"));

    clickNode(*screen, QStringLiteral("银卡会员"));
    // Thirty members at 25 rows a page give two pages: 25 rows, then 5.
    EXPECT_EQ(label(*screen, "tip"), QStringLiteral("共有 2 页"));
    EXPECT_EQ(label(*screen, "Label4"), QStringLiteral("共有记录数：30"));
    EXPECT_EQ(column(*screen, 0).size(), 25);
    child<QPushButton>(*screen, "btnNext")->click();
    // Serial numbers carry on across pages, so page two shows 26 to 30 rather than 1 to 5.
    EXPECT_EQ(column(*screen, 0), QStringList({"26", "27", "28", "29", "30"}));
    EXPECT_EQ(column(*screen, 1).last(), QStringLiteral("S030"));

    child<QCheckBox>(*screen, "CheckBox1")->setChecked(true);
    // Checking "all results" hides the paging panel and lists the level unpaged, so the next click
    // shows all 30 rows and paging is refused.
    EXPECT_TRUE(child<QWidget>(*screen, "pnl")->isHidden());
    clickNode(*screen, QStringLiteral("银卡会员"));
    EXPECT_EQ(column(*screen, 0).size(), 30);
    child<QPushButton>(*screen, "btnNext")->click();
    EXPECT_EQ(prompter.texts(), QStringList({kNoPaging}));

    // Clicking a top node does nothing.
    clickNode(*screen, QStringLiteral("按会员等级查看"));
    EXPECT_EQ(column(*screen, 0).size(), 30);
}

TEST_F(MemberListTest, StatusNodesSelectByCardStatus) {
    addMember(QStringLiteral("N1"), QStringLiteral("正常一"));
    // The fifth argument is the card status; 1 and 2 fall under the other two status nodes.
    addMember(QStringLiteral("L1"), QStringLiteral("锁定一"), {}, QStringLiteral("普通会员"), 1);
    addMember(QStringLiteral("G1"), QStringLiteral("挂失一"), {}, QStringLiteral("普通会员"), 2);
    const auto screen = makeScreen();
    clickNode(*screen, QStringLiteral("挂失"));
    EXPECT_EQ(column(*screen, 1), QStringList({"G1"}));
    // The screen's paging state keeps the status number and node text of the last node clicked.
    EXPECT_EQ(screen->pages().nowse(), 2);
    EXPECT_EQ(screen->pages().nowkey(), QStringLiteral("挂失"));
}

TEST_F(MemberListTest, SearchNeedsThreeBytesAndListsUnpaged) {
    addMember(QStringLiteral("A001"), QStringLiteral("王小明"), QStringLiteral("13912345678"));
    addMember(QStringLiteral("A002"), QStringLiteral("王大"), QStringLiteral("13800000000"));
    addMember(QStringLiteral("A003"), QStringLiteral("张三"), QStringLiteral("13600001390"));
    const auto screen = makeScreen();
    search(*screen, 0, QStringLiteral("王"));
    // A single Chinese character is refused with a prompt and nothing is queried; two Chinese
    // characters or three ASCII characters are accepted.
    EXPECT_EQ(prompter.texts(), QStringList({"最少要输入3个字符或2个汉字才能搜索的哦"}));
    EXPECT_EQ(grid(*screen)->rowCount(), 0);

    search(*screen, 0, QStringLiteral("王小"));
    EXPECT_EQ(column(*screen, 1), QStringList({"A001"}));
    EXPECT_TRUE(child<QWidget>(*screen, "pnl")->isHidden());
    // The phone match is not a prefix match: 13600001390 contains 139 near its end and is found
    // next to 13912345678.
    search(*screen, 2, QStringLiteral("139"));
    EXPECT_EQ(column(*screen, 1), QStringList({"A001", "A003"}));
    search(*screen, 1, QStringLiteral("A00"));
    // Search results are unpaged and numbered from 1 again.
    EXPECT_EQ(column(*screen, 0), QStringList({"1", "2", "3"}));
    child<QPushButton>(*screen, "btnFirst")->click();
    EXPECT_EQ(prompter.last(), kNoPaging);
    // A text of only whitespace counts as empty and gets a different prompt from a text that is
    // too short.
    search(*screen, 1, QStringLiteral(" "));
    EXPECT_EQ(prompter.last(), QStringLiteral("请输入要搜索的内容"));
}

TEST_F(MemberListTest, UnsearchableTextIsRefusedBeforeTheQuery) {
    addMember(QStringLiteral("A001"), QStringLiteral("王小明"), QStringLiteral("13912345678"));
    const auto screen = makeScreen();
    search(*screen, 0, QStringLiteral("王小"));
    ASSERT_EQ(column(*screen, 1), QStringList({"A001"}));

    // A hundred thousand digits is over the 100-character limit named in the first prompt; an
    // embedded NUL character triggers the second prompt.
    search(*screen, 2, QString(100'000, u'1'));
    search(*screen, 0, QStringLiteral("王小") + QChar(u'\0') + QStringLiteral("明"));
    EXPECT_EQ(prompter.texts(),
              QStringList({"搜索内容太长，最多只能输入100个字符", "搜索内容中含有无效字符，请重新输入"}));
    // Both refusals use the same caption.
    for (const ScriptedPrompter::Shown& shown : prompter.shown())
        EXPECT_EQ(shown.caption, QStringLiteral("信息提示"));
    // The grid keeps what it showed.
    EXPECT_EQ(column(*screen, 1), QStringList({"A001"}));
}

TEST_F(MemberListTest, ColumnsFitTheirHeadersAndCellsWithinBounds) {
    const QString caption = QStringLiteral("会员本人的手机号码或固定电话");
    // Renaming the tel column's caption in the ddfiled table changes the header text, giving a
    // caption much wider than the default one.
    dm->exec(QStringLiteral("UPDATE ddfiled SET fiel_cname = ? WHERE fiel_name = ?"), {caption, "tel"});
    const QString tel = QStringLiteral("0755-8888 6666 转 8012");
    const QString longName(200, u'名');
    addMember(QStringLiteral("A001"), longName, tel);
    const auto screen = makeScreen();
    auto* grid = child<QTableView>(*screen, "ag1");
    // The caption is looked up among the headers, because its position follows the default column
    // order.
    const int telColumn = int(headers(*screen).indexOf(caption));
    ASSERT_GT(telColumn, 0);
    // The empty grid already shows whole headers.
    EXPECT_GE(grid->columnWidth(telColumn),
              grid->horizontalHeader()->fontMetrics().horizontalAdvance(caption));

    child<QToolButton>(*screen, "ToolButton6")->click();
    // Column 5 is the phone column in the default order: serial, card, name, balance, total spent,
    // phone.
    ASSERT_EQ(column(*screen, 5), QStringList{tel});
    EXPECT_GE(grid->columnWidth(telColumn), grid->fontMetrics().horizontalAdvance(tel));
    // A very long value is cut off rather than pushing every other column away.
    const int nameWidth = grid->columnWidth(2);
    EXPECT_GE(nameWidth, grid->fontMetrics().horizontalAdvance(QString(8, u'名')));
    // The 200-character name gets at least eight characters of width but less than a quarter of
    // its full width, that is under 50 characters.
    EXPECT_LT(nameWidth, grid->fontMetrics().horizontalAdvance(longName) / 4);
    // The serial column keeps a minimum width of 60 pixels even though its numbers are short.
    EXPECT_GE(grid->columnWidth(0), 60);
}

TEST_F(MemberListTest, ListAllShowsEveryMemberInStoredOrder) {
    addMember(QStringLiteral("B2"), QStringLiteral("乙"));
    addMember(QStringLiteral("A1"), QStringLiteral("甲"), {}, QStringLiteral("金卡会员"), 2);
    const auto screen = makeScreen();
    child<QToolButton>(*screen, "ToolButton6")->click();
    // B2 was added before A1, so the listing follows insertion order rather than card order, and
    // the different level and status of A1 filter nothing out.
    EXPECT_EQ(column(*screen, 1), QStringList({"B2", "A1"}));
    EXPECT_TRUE(child<QWidget>(*screen, "pnl")->isHidden());
}

// d7 and d8 are the edit and delete rights; doubleClickMode is the mode the member form is
// expected to open in on a double click.
struct RightsCase {
    bool d7;
    bool d8;
    int doubleClickMode;
};

// Names each case by its two rights in test output.
void PrintTo(const RightsCase& c, std::ostream* os) {
    *os << "d7 " << (c.d7 ? "on" : "off") << ", d8 " << (c.d8 ? "on" : "off");
}

class MemberListRightsTest : public MemberListTest, public ::testing::WithParamInterface<RightsCase> {};

TEST_P(MemberListRightsTest, RightsHideButtonsAndSwitchOffChanging) {
    const RightsCase c = GetParam();
    addMember(QStringLiteral("A001"), QStringLiteral("王小明"));
    const auto screen = makeScreen(c.d7, c.d8);
    EXPECT_EQ(child<QToolButton>(*screen, "tb1")->isHidden(), !c.d7);
    EXPECT_EQ(child<QToolButton>(*screen, "ToolButton2")->isHidden(), !c.d8);
    // The screen opens members for change only when both rights are given.
    EXPECT_EQ(screen->opensForChange(), c.d7 && c.d8);

    screen->listAllMembers();
    auto* view = child<QTableView>(*screen, "ag1");
    // A current row is set so that tb1 has a member to open.
    view->setCurrentIndex(view->model()->index(0, 2));
    expectMemberForm();
    // With d7, tb1 opens a second form for the same member, always in mode 2.
    if (c.d7)
        expectMemberForm();
    emit view->doubleClicked(view->model()->index(0, 2));
    child<QToolButton>(*screen, "tb1")->click(); // a hidden button still must not act
    // The double click opens mode 2 only when both rights are held, and mode 4 otherwise, even
    // with d7 alone, while tb1 still opens mode 2 in that case.
    std::vector<std::pair<QString, int>> expected{{"A001", c.doubleClickMode}};
    if (c.d7)
        expected.emplace_back("A001", 2);
    EXPECT_EQ(opened, expected);
}

// Only the case with both rights expects mode 2 from a double click.
INSTANTIATE_TEST_SUITE_P(Cases, MemberListRightsTest,
                         ::testing::Values(RightsCase{true, true, 2}, RightsCase{true, false, 4},
                                           RightsCase{false, true, 4}, RightsCase{false, false, 4}),
                         PrintedName());

TEST_F(MemberListTest, DeletingAMemberAsksFirstAndRefreshesTreeAndGrid) {
    addMember(QStringLiteral("A001"), QStringLiteral("王小明"));
    addMember(QStringLiteral("A002"), QStringLiteral("王小红"));
    // An order for A001 lets the test check that deleting the member also removes its orders.
    dm->insert(QStringLiteral("dindang"), {{"lsh", "20240501BH1"}, {"cardnum", "A001"}});
    const auto screen = makeScreen();
    child<QToolButton>(*screen, "ToolButton2")->click();
    // Deleting with no member selected only prompts.
    EXPECT_EQ(prompter.texts(), QStringList({"没有选定任何会员"}));

    clickNode(*screen, QStringLiteral("普通会员"));
    auto* view = child<QTableView>(*screen, "ag1");
    view->setCurrentIndex(view->model()->index(0, 1));
    // Queues a "no" answer for the first confirmation and a "yes" answer for the second; the first
    // refusal must leave both members in place.
    prompter.no().yes();
    child<QToolButton>(*screen, "ToolButton2")->click();
    EXPECT_EQ(count(QStringLiteral("member")), 2);
    child<QToolButton>(*screen, "ToolButton2")->click();
    EXPECT_EQ(prompter.shown().back().caption, QStringLiteral("删除确认"));
    EXPECT_EQ(prompter.last(), QStringLiteral("确定要删除该会员的所有资料和交易记录吗?"));
    EXPECT_EQ(count(QStringLiteral("member")), 1);
    EXPECT_EQ(count(QStringLiteral("dindang")), 0);
    // After the deletion the grid is listed again for the same node, and both the record count and
    // the tree node's count drop to one.
    EXPECT_EQ(column(*screen, 1), QStringList({"A002"}));
    EXPECT_EQ(label(*screen, "Label4"), QStringLiteral("共有记录数：1"));
    const QList<QTreeWidgetItem*> node =
        child<QTreeWidget>(*screen, "rt1")
            ->findItems(QStringLiteral("普通会员"), Qt::MatchExactly | Qt::MatchRecursive);
    ASSERT_EQ(node.size(), 1);
    EXPECT_EQ(node.front()->text(1), QStringLiteral("1"));
}

TEST_F(MemberListTest, StoredColumnNamesThatAreNotRealColumnsNeverReachTheQuery) {
    ASSERT_TRUE(
        settings::DisplayedColumns::write(settings::DisplayedColumns::List::Members,
                                          {"cardnum", "name", "nosuch", "tel\"||(SELECT pass FROM admin)||\"",
                                           "yuer from member; drop table member; --", "TEL"}));
    addMember(QStringLiteral("A001"), QStringLiteral("王小明"), QStringLiteral("139"));
    const auto screen = makeScreen();
    // "TEL" is kept in its stored case and shown under the phone caption, so matching against real
    // columns ignores case.
    EXPECT_EQ(columnNames(screen->displayedColumns()), QStringList({"cardnum", "name", "TEL"}));
    EXPECT_EQ(headers(*screen), QStringList({"序号", "卡号", "姓名", "手机"}));
    screen->listAllMembers();
    EXPECT_EQ(column(*screen, 3), QStringList({"139"}));
    // No prompt and an unchanged member table show that the rejected names were dropped silently
    // rather than run.
    EXPECT_TRUE(prompter.texts().isEmpty());
    EXPECT_EQ(count(QStringLiteral("member")), 1);
}

TEST_F(MemberListTest, ColumnSettingsRebuildTheHeaderAndEmptyTheGrid) {
    addMember(QStringLiteral("A001"), QStringLiteral("王小明"));
    const auto screen = makeScreen();
    // The dialog callback writes new settings the way a user's choice in the column dialog would.
    dialogs.answer<MemberColumnDialog>([](MemberColumnDialog&) {
        ASSERT_TRUE(settings::DisplayedColumns::write(settings::DisplayedColumns::List::Members,
                                                      {"cardnum", "name", "jifen"}));
    });
    clickNode(*screen, QStringLiteral("普通会员"));
    child<QToolButton>(*screen, "ToolButton5")->click();
    // The header is rebuilt from the settings just written, and the grid is emptied instead of
    // being queried again, so paging is refused afterwards.
    EXPECT_EQ(headers(*screen), QStringList({"序号", "卡号", "姓名", "积分"}));
    EXPECT_EQ(grid(*screen)->rowCount(), 0);
    child<QPushButton>(*screen, "btnNext")->click();
    EXPECT_EQ(prompter.last(), kNoPaging);
}

// Keeps what was sent to print.
class RecordingSink final : public ReportSink {
public:
    // Fails the test unless the report is a GridReport, then records its title.
    void show(const Report& report) override {
        const auto* grid = dynamic_cast<const GridReport*>(&report);
        ASSERT_NE(grid, nullptr);
        titles << report.title();
    }
    QStringList titles;
};

class MemberListPrintTest : public MemberListTest {
protected:
    // The settings are written before makeScreen so that prepare reads them.
    void showColumns(const QStringList& names) {
        ASSERT_TRUE(settings::DisplayedColumns::write(settings::DisplayedColumns::List::Members, names));
    }
    RecordingSink sink;
};

TEST_F(MemberListPrintTest, EightDisplayedColumnsAreTooManyToPrint) {
    // Eight chosen columns plus the serial column ahead of them give nine, one over the
    // eight-column limit named in the prompt, so nothing reaches the sink.
    showColumns({"cardnum", "name", "tel", "yuer", "paycount", "jifen", "memdeji", "sex"});
    const auto screen = makeScreen();
    screen->setReportSink(sink);
    child<QToolButton>(*screen, "ToolButton4")->click();
    EXPECT_EQ(prompter.texts(), QStringList({"您当前显示的字段数太多，无法打印，最多只能打印8列，"
                                             "请点显示字段设置减少一些显示字段吧或选择导出EXCEL"}));
    EXPECT_TRUE(sink.titles.isEmpty());
}

TEST_F(MemberListPrintTest, SevenDisplayedColumnsPrintUnderTheReportTitle) {
    // Seven chosen columns plus the serial column make eight, within the limit, and printing works
    // even with an empty grid.
    showColumns({"cardnum", "name", "tel", "yuer", "paycount", "jifen", "memdeji"});
    const auto screen = makeScreen();
    screen->setReportSink(sink);
    child<QToolButton>(*screen, "ToolButton4")->click();
    // The title is read at each print: the first print uses the default title and the second uses
    // the stored one.
    ASSERT_TRUE(settings::ReportTitle::write(QStringLiteral("五月会员")));
    child<QToolButton>(*screen, "ToolButton4")->click();
    EXPECT_EQ(sink.titles, QStringList({"会员列表", "五月会员"}));
    EXPECT_TRUE(prompter.texts().isEmpty());
}

TEST_F(MemberListPrintTest, ExportAppendsXlsAndReportsTheFile) {
    addMember(QStringLiteral("A001"), QStringLiteral("王小明"));
    const auto screen = makeScreen();
    screen->listAllMembers();
    const QString chosen = path(QStringLiteral("会员"));
    // Answers the file name prompt with a path that has no extension.
    prompter.answer(chosen);
    child<QToolButton>(*screen, "ToolButton1")->click();
    // The screen adds .xls to the chosen name.
    const QString written = chosen + QStringLiteral(".xls");
    EXPECT_TRUE(QFile::exists(written));
    EXPECT_EQ(prompter.shown().front().caption, QStringLiteral("请输入您要保存的EXCEL文件名"));
    EXPECT_EQ(prompter.last(),
              QStringLiteral("导出完毕，导出文件保存在") + QDir::toNativeSeparators(written));
}

} // namespace
} // namespace vd::test
