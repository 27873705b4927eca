/*
 * Tests the member picker dialog, which lists the newest orders and searches members or orders by
 * name initials, together with its use from the card lookup panel and the query plans behind the
 * search. The parameterized Picker tests are instantiated by VD_ON_BOTH_BACKENDS. The Picker
 * fixture inserts orders into dindang with numbered lsh values, then opens the dialog by setting a
 * mode followed by listRecentOrders. A search is made only by setting Edit1's text, so the dialog
 * has to react to text changes without a button. InitialsSearchPlan starts from a schema at
 * version 2, upgrades it, and checks the SQLite plan of each search shape for an initials index.
 */
#include "members/card_lookup_panel.h"
#include "members/member_picker.h"

#include "data/db_fixture.h"
#include "data/schema.h"
#include "member_rows.h"
#include "support/scripted_dialogs.h"
#include "support/scripted_prompter.h"

#include <QAction>
#include <QCursor>
#include <QLineEdit>
#include <QTableWidget>
#include <QTest>

namespace vd::test {
namespace {

class Picker : public DbTest {
protected:
    // Every order gets the same level and a unique lsh, L1, L2 and so on, from the orders counter;
    // py holds the initials searched on.
    void addOrder(const QString& card, const QString& name, const QString& py, const QDateTime& time) {
        dm->insert("dindang", {{"cardnum", card},
                               {"memname", name},
                               {"xflx", "银卡会员"},
                               {"py", py},
                               {"buytime", time},
                               {"lsh", QStringLiteral("L%1").arg(++orders)}});
    }
    // The mode is set before listRecentOrders, so the window title and the listing follow it.
    std::unique_ptr<MemberPickerDialog> openPicker(int mode) {
        auto picker = std::make_unique<MemberPickerDialog>(*dm, prompter);
        picker->setMode(mode);
        picker->listRecentOrders();
        return picker;
    }
    static QTableWidget* grid(const MemberPickerDialog& picker) {
        return picker.findChild<QTableWidget*>("ag1");
    }
    static QStringList column(const MemberPickerDialog& picker, int column) {
        QStringList cells;
        const QTableWidget* g = grid(picker);
        for (int row = 0; row < g->rowCount(); ++row)
            cells << (g->item(row, column) ? g->item(row, column)->text() : QString());
        return cells;
    }
    static void search(const MemberPickerDialog& picker, const QString& text) {
        picker.findChild<QLineEdit*>("Edit1")->setText(text);
    }
    static void doubleClick(const MemberPickerDialog& picker, int row) {
        // Column 2 holds the name; the row decides which record is picked.
        emit grid(picker)->cellDoubleClicked(row, 2);
    }

    ScriptedPrompter prompter;
    int orders = 0;
};
VD_ON_BOTH_BACKENDS(Picker);

TEST_P(Picker, ListsTheTenNewestOrders) {
    const QDateTime start(QDate(2024, 5, 1), QTime(9, 0));
    for (int i = 1; i <= 12; ++i)
        addOrder(QString::number(1000 + i), QStringLiteral("会员%1").arg(i), "hy", start.addSecs(i * 60));
    const auto picker = openPicker(PickFromMembers);
    EXPECT_EQ(picker->windowTitle(), "最近交易会员");
    // Only ten of the twelve orders are listed, newest first, and serial numbers start at 1.
    EXPECT_EQ(column(*picker, 0), QStringList({"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}));
    EXPECT_EQ(column(*picker, 1),
              QStringList({"1012", "1011", "1010", "1009", "1008", "1007", "1006", "1005", "1004", "1003"}));
    EXPECT_EQ(grid(*picker)->item(0, 2)->text(), "会员12");
    EXPECT_EQ(grid(*picker)->item(0, 3)->text(), "银卡会员");
    // The hour has no leading zero while minutes and seconds keep two digits.
    EXPECT_EQ(grid(*picker)->item(0, 4)->text(), "2024-05-01 9:12:00");
}

TEST_P(Picker, FewOrNoOrders) {
    EXPECT_EQ(grid(*openPicker(FindMember))->rowCount(), 0);
    addOrder("1", "甲", "j", QDateTime(QDate(2024, 5, 1), QTime(9, 0)));
    addOrder("1", "甲", "j", QDateTime(QDate(2024, 5, 2), QTime(9, 0)));
    const auto picker = openPicker(FindMember);
    EXPECT_EQ(picker->windowTitle(), "会员查找");
    // Two orders on the same card are both listed, not merged.
    EXPECT_EQ(column(*picker, 1), QStringList({"1", "1"}));
}

TEST_P(Picker, SearchesMembersByInitialsInEitherCase) {
    addMember(*dm, "1", {{"name", "张三"}, {"py", "zs"}, {"memdeji", "普通会员"}});
    addMember(*dm, "2", {{"name", "张帅"}, {"py", "ZSH"}});
    addMember(*dm, "3", {{"name", "小张三"}, {"py", "xzs"}});
    addMember(*dm, "4", {{"name", "赵四"}, {"py", "Zs"}});
    // Card 3's order has initials zs, but a member search does not look at orders, and the
    // member's own initials xzs do not start with zs.
    addOrder("3", "小张三", "zs", QDateTime(QDate(2024, 5, 1), QTime(9, 0)));
    const auto picker = openPicker(PickFromMembers);
    search(*picker, "z");
    search(*picker, "zS");
    // The match is a case-insensitive prefix match: zs, ZSH and Zs all start with "zS".
    EXPECT_EQ(column(*picker, 1), QStringList({"1", "2", "4"}));
    EXPECT_EQ(column(*picker, 0), QStringList({"1", "2", "3"}));
    // The level shows only where the member has one, and the time column stays empty for members.
    EXPECT_EQ(column(*picker, 3), QStringList({"普通会员", "", ""}));
    EXPECT_EQ(column(*picker, 4), QStringList({"", "", ""}));
    // Deleting the text keeps the last results.
    search(*picker, " ");
    search(*picker, "");
    EXPECT_EQ(column(*picker, 1), QStringList({"1", "2", "4"}));
}

TEST_P(Picker, OrderModeSearchesTheOrders) {
    addMember(*dm, "1", {{"py", "zs"}});
    addOrder("7", "张三", "ZS", QDateTime(QDate(2024, 5, 1), QTime(9, 0)));
    addOrder("8", "李四", "ls", QDateTime(QDate(2024, 5, 2), QTime(9, 0)));
    const auto picker = openPicker(PickFromOrders);
    search(*picker, "zs");
    // Order mode matches the orders' initials, here ZS against "zs", and ignores the member whose
    // initials are zs.
    EXPECT_EQ(column(*picker, 1), QStringList{"7"});
    EXPECT_EQ(column(*picker, 4), QStringList{"2024-05-01 9:00:00"});
}

// Order times show the hour without a leading zero, listed and searched alike.
TEST_P(Picker, OrderTimesShowTheHourWithoutALeadingZero) {
    addOrder("7", "张三", "zs", QDateTime(QDate(2024, 5, 1), QTime(9, 5, 7)));
    addOrder("8", "周山", "zs", QDateTime(QDate(2024, 5, 1), QTime(14, 30, 0)));
    addOrder("9", "李四", "ls", QDateTime(QDate(2024, 5, 2), QTime(0, 0, 9)));
    const auto picker = openPicker(PickFromOrders);
    EXPECT_EQ(column(*picker, 4),
              QStringList({"2024-05-02 0:00:09", "2024-05-01 14:30:00", "2024-05-01 9:05:07"}));
    // Typing one key at a time searches after each change, and the result after the last key lists
    // the later order first.
    QTest::keyClicks(picker->findChild<QLineEdit*>("Edit1"), "zs");
    EXPECT_EQ(column(*picker, 1), QStringList({"8", "7"}));
    EXPECT_EQ(column(*picker, 4), QStringList({"2024-05-01 14:30:00", "2024-05-01 9:05:07"}));
}

TEST_P(Picker, WildcardsInTheSearchAreMatchedLiterally) {
    addMember(*dm, "1", {{"py", "z%a"}});
    addMember(*dm, "2", {{"py", "zxa"}});
    addMember(*dm, "3", {{"py", "z_b"}});
    addMember(*dm, "4", {{"py", "zyb"}});
    addMember(*dm, "5", {{"py", "z\\c"}});
    addMember(*dm, "6", {{"py", "zzc"}});
    const auto picker = openPicker(PickFromMembers);
    const std::vector<std::pair<QString, QStringList>> cases = {
        {"z%", {"1"}}, {"Z_", {"3"}}, {"z\\", {"5"}},
        {"%", {}},     {"_", {}},     {"z", {"1", "2", "3", "4", "5", "6"}}};
    for (const auto& [typed, cards] : cases) {
        search(*picker, typed);
        EXPECT_EQ(column(*picker, 1), cards) << typed.toStdString();
    }
}

TEST_P(Picker, EachPrefixMatchesExactlyTheInitialsThatStartWithIt) {
    // Neighbours of each prefix in code point order: "{" follows "z".
    for (const char* py : {"aby", "abz", "ABZQ", "abzz", "ab{", "ac", "zs", "zsa", "zt", "z", "张三", "张四"})
        addMember(*dm, QString::fromUtf8(py), {{"py", QString::fromUtf8(py)}});
    const auto picker = openPicker(PickFromMembers);
    // Expected cards follow insertion order, and "abz" must include ABZQ by case but exclude ab{,
    // the next code point after z, as well as aby.
    const std::vector<std::pair<QString, QStringList>> cases = {
        {"z", {"zs", "zsa", "zt", "z"}},
        {"ZS", {"zs", "zsa"}},
        {"abz", {"abz", "ABZQ", "abzz"}},
        {"abzq", {"ABZQ"}},
        {"ab{", {"ab{"}},
        {"张", {"张三", "张四"}},
        {"张三", {"张三"}},
        {"zsab", {}},
    };
    for (const auto& [typed, cards] : cases) {
        search(*picker, typed);
        EXPECT_EQ(column(*picker, 1), cards) << typed.toStdString();
    }
}

TEST_P(Picker, ASearchListsAtMostTheNewestOrdersOrFirstMembers) {
    {
        // All rows are added inside one committed transaction.
        Transaction tx(*dm);
        const QDateTime start(QDate(2024, 5, 1), QTime(9, 0));
        // Five rows more than the picker shows, so any search over them is cut short.
        for (int i = 1; i <= kMostPickerLines + 5; ++i) {
            addOrder(QString::number(i), QStringLiteral("张三"), "zsf", start.addSecs(i));
            addMember(*dm, QString::number(i), {{"py", "zsf"}});
        }
        tx.commit();
    }
    // One, two and three typed letters are the three prefix lengths the plan test ties to
    // different indexes.
    for (const QString typed : {"z", "zs", "zsf"}) {
        const auto orders = openPicker(PickFromOrders);
        search(*orders, typed);
        const QStringList newest = column(*orders, 1);
        ASSERT_EQ(newest.size(), kMostPickerLines) << typed.toStdString();
        // Order searches keep the newest lines: with N lines shown, cards N+5 down to 6.
        EXPECT_EQ(newest.front(), QString::number(kMostPickerLines + 5));
        EXPECT_EQ(newest.back(), "6");

        const auto members = openPicker(PickFromMembers);
        search(*members, typed);
        const QStringList first = column(*members, 1);
        ASSERT_EQ(first.size(), kMostPickerLines) << typed.toStdString();
        // Member searches keep the first lines in card order: cards 1 to N.
        EXPECT_EQ(first.front(), "1");
        EXPECT_EQ(first.back(), QString::number(kMostPickerLines));
    }
}

TEST_P(Picker, UnsearchableTextIsRefusedBeforeTheQuery) {
    addMember(*dm, "1", {{"py", "zs"}});
    const auto picker = openPicker(PickFromMembers);
    search(*picker, "zs");
    search(*picker, QStringLiteral("z") + QChar(u'\0') + QStringLiteral("s"));
    search(*picker, QString(100'000, u'z'));
    // The prompts come in the order of the two refused searches, and the grid keeps the result of
    // "zs".
    EXPECT_EQ(prompter.texts(),
              QStringList({"搜索内容中含有无效字符，请重新输入", "搜索内容太长，最多只能输入100个字符"}));
    EXPECT_EQ(column(*picker, 1), QStringList{"1"});
}

TEST_P(Picker, DoubleClickPicksTheTrimmedCardButNotABlankOne) {
    addOrder("  2002 ", "乙", "y", QDateTime(QDate(2024, 5, 1), QTime(9, 0)));
    // The blank-card order is newer, so it is row 0 and the order with the padded card is row 1.
    addOrder("", "无卡", "w", QDateTime(QDate(2024, 5, 2), QTime(9, 0)));
    const auto picker = openPicker(PickFromMembers);
    ASSERT_EQ(column(*picker, 1).size(), 2);
    picker->show();
    doubleClick(*picker, 0);
    EXPECT_TRUE(picker->isVisible());
    // Double-clicking a blank card leaves the dialog open with no picked card.
    EXPECT_EQ(picker->result(), "");
    doubleClick(*picker, 1);
    EXPECT_FALSE(picker->isVisible());
    EXPECT_EQ(picker->QDialog::result(), QDialog::Accepted);
    // The dialog's own result() returns the picked card with its spaces trimmed, while
    // QDialog::result reports acceptance.
    EXPECT_EQ(picker->result(), "2002");
}

TEST_P(Picker, OpensBesideThePointerOrCentredOnAWindow) {
    const auto picker = openPicker(PickFromMembers);
    QCursor::setPos(100, 120);
    if (QCursor::pos() != QPoint(100, 120))
        GTEST_SKIP() << "the platform cannot place the pointer";
    picker->placeAtCursor();
    // The dialog is placed 5 pixels right of the pointer at the same height: (100, 120) gives
    // (105, 120).
    EXPECT_EQ(picker->pos(), QPoint(105, 120));

    QWidget window;
    window.setGeometry(200, 100, 400, 300);
    picker->centreOn(&window);
    // The dialog's frame centre is placed on the window's frame centre.
    EXPECT_EQ(picker->frameGeometry().center(), window.frameGeometry().center());
}

TEST_P(Picker, PickingFromTheCardEntryLooksTheMemberUp) {
    addMember(*dm, "3003", {{"name", "丙"}});
    addOrder("3003", "丙", "b", QDateTime(QDate(2024, 5, 1), QTime(9, 0)));
    ScriptedDialogs dialogs;
    CardLookupPanel panel(*dm, prompter, dialogs);
    QStringList found;
    QObject::connect(&panel, &CardLookupPanel::memberFound, &panel,
                     [&](const Member& member) { found << member.cardnum; });
    bool sawPicker = false;
    // The callback double-clicks the first row as soon as the panel opens the picker.
    dialogs.answer<MemberPickerDialog>([&](MemberPickerDialog& picker) {
        sawPicker = true;
        doubleClick(picker, 0);
    });
    // The panel's right button on the card entry opens the picker.
    panel.findChild<QAction*>("re1RightButton")->trigger();
    EXPECT_TRUE(sawPicker);
    EXPECT_EQ(panel.cardText(), "3003");
    // The picked card fills the entry and the panel emits memberFound for the member looked up
    // from it.
    EXPECT_EQ(found, QStringList{"3003"});
}

// A shop's database from before the initials indexes gets them on upgrade, and
// no shape of the search reads its whole table.
class InitialsSearchPlan : public DbFixture {
protected:
    void SetUp() override {
        // Only SQLite is used, since the test reads EXPLAIN QUERY PLAN output.
        open(Backend::Sqlite, false);
        // The schema starts at version 2 and then takes every later upgrade, which must add the
        // initials indexes.
        schema::upgradeTo(*dm, Db::Main, 2);
        schema::upgrade(*dm);
    }
};

TEST_F(InitialsSearchPlan, EverySearchUsesAnInitialsIndex) {
    struct Case {
        int mode;
        const char* typed;
        const char* index;
    };
    const Case cases[] = {
        {PickFromOrders, "z", "ix_dindang_initial1"},   {PickFromOrders, "Zs", "ix_dindang_initial2"},
        {PickFromOrders, "zsf", "ix_dindang_initials"}, {FindMember, "z", "ix_member_initial1"},
        {FindMember, "zS", "ix_member_initial2"},       {FindMember, "zsfq", "ix_member_initials"},
    };
    for (const Case& c : cases) {
        // initialsQuery builds the SQL and parameters for a mode and a typed text; the plan is
        // taken with those same parameters.
        const InitialsQuery query = initialsQuery(c.mode, QString::fromLatin1(c.typed));
        QStringList plan;
        for (const Row& step : dm->select("EXPLAIN QUERY PLAN " + query.sql, Params(query.params)))
            plan << step.text("detail");
        const QString text = plan.join('\n');
        EXPECT_TRUE(text.contains(QString::fromLatin1(c.index))) << c.typed << "\n" << text.toStdString();
        // A SCAN of either table would mean the whole table is read.
        EXPECT_FALSE(text.contains("SCAN dindang") || text.contains("SCAN member")) << c.typed << "\n"
                                                                                    << text.toStdString();
    }
}

} // namespace
} // namespace vd::test
