/*
 * Feeds each odd input, on both backends, into one place of the program: searches, card boxes,
 * statistics filters, the product finder, entry forms, sign-in and remarks. It then checks what
 * was listed, what was stored and what the operator was told. Search tests compare the listed
 * cards with the seed members whose own text contains, or starts with, the trimmed input. Save
 * tests either read the trimmed text back exactly or, when the input is not well-formed text,
 * expect no new row and a message. Each test calls expectNoRawError. Read-only tests also call
 * expectNothingWritten against the snapshot SetUp took.
 */
#include "odd_input_fixture.h"

#include "admin/users_dialog.h"
#include "app/sign_in_window.h"
#include "members/card_lookup_panel.h"
#include "members/member_picker.h"
#include "members/picker_search.h"
#include "sales/catalog_dialogs.h"
#include "sales/posting.h"
#include "sales/sale_item_grid.h"
#include "sales/sale_screen.h"
#include "sales/settlement_dialog.h"
#include "ui/amount_edit.h"
#include "util/values.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

namespace vd::test {
namespace {

// Lookup grids may end in totals lines whose number column holds 合计. A list made only of such
// lines counts as listing no records.
bool isTotalsRow(const QString& number) {
    return number.contains(QStringLiteral("合计"));
}

// Lowers only A to Z and leaves every other character as it is. Expected initials thus differ from
// the typed text by ASCII case alone, whatever the odd characters are.
QString asciiLowered(const QString& text) {
    QString lowered = text;
    for (QChar& c : lowered)
        if (c >= u'A' && c <= u'Z')
            c = QChar(c.unicode() + 32);
    return lowered;
}

// The member list's search by name, card number and telephone finds exactly
// the members whose field holds the trimmed text, "%", "_", "!" and "\"
// included; a text it cannot search for is refused and lists nothing.
TEST_P(OddInputTest, MemberListSearchFindsOnlyTheMembersHoldingTheText) {
    // field is the ComboBox1 index; value points to the seed member's text that this index
    // searches.
    const struct {
        int field;
        QString SeedMember::*value;
    } fields[] = {{0, &SeedMember::name}, {1, &SeedMember::card}, {2, &SeedMember::tel}};
    for (const auto& f : fields) {
        SCOPED_TRACE(f.field);
        prompter.clear();
        const auto screen = open(ScreenId::MemberList);
        child<QComboBox>(*screen, "ComboBox1")->setCurrentIndex(f.field);
        // typed returns what the line edit actually holds after the paste. Trimming that gives the
        // text the search is expected to use.
        const QString text = trimmed(typed(*child<QLineEdit>(*screen, "Edit1"), input()));
        click(*screen, "Button1");
        QStringList expected;
        // Expected cards are the seed members whose field contains the text, ignoring case. An
        // empty text matches every member.
        for (const SeedMember& m : seedMembers())
            if ((m.*(f.value)).contains(text, Qt::CaseInsensitive))
                expected << m.card;
        // Column 1 of ag1 holds the card numbers, in the order the screen lists them.
        const QStringList found = column(*screen, "ag1", 1);
        // Any message means the search was refused, and then no row may be listed.
        if (prompter.shown().empty())
            EXPECT_EQ(found, expected);
        else
            EXPECT_TRUE(found.isEmpty()) << "refused, yet listed";
        expectNoRawError();
    }
    // Checked once after all three searches, since searching must write nothing.
    expectNothingWritten();
}

// The page number box of a listed member list takes any text without a failure.
TEST_P(OddInputTest, PageNumberBoxOfTheMemberList) {
    const auto screen = open(ScreenId::MemberList);
    // Searching card numbers for "100" lists the seeded cards containing it. This gives a
    // non-empty page for the page box to act on.
    child<QComboBox>(*screen, "ComboBox1")->setCurrentIndex(1);
    child<QLineEdit>(*screen, "Edit1")->setText(QStringLiteral("100"));
    click(*screen, "Button1");
    const QStringList listed = column(*screen, "ag1", 1);
    ASSERT_FALSE(listed.isEmpty());
    auto* page = child<QLineEdit>(*screen, "edtPageNO");
    // Whatever odd text the page box holds, Return must leave the listed cards as they were.
    typed(*page, input());
    emit page->returnPressed();
    EXPECT_EQ(column(*screen, "ag1", 1), listed);
    expectNoRawError();
    expectNothingWritten();
}

// The member picker's search by initials, over members and over sale orders,
// lists only the lines whose initials start with the text.
TEST_P(OddInputTest, MemberPickerSearchListsOnlyMatchingInitials) {
    // Runs the same search once over members and once over sale orders.
    for (const int mode : {int(PickFromMembers), int(PickFromOrders)}) {
        SCOPED_TRACE(mode);
        prompter.clear();
        MemberPickerDialog picker(*dm, prompter);
        picker.setMode(mode);
        // Recent orders are listed first. Only two seeded cards have orders, hence exactly two
        // lines.
        picker.listRecentOrders();
        const QStringList recent = column(picker, "ag1", 1);
        ASSERT_EQ(recent.size(), 2);
        // The grid is read right after the text is set, with no button pressed, so typing alone
        // must run the search. Initials are matched as an ASCII-lowercased prefix.
        const QString text = asciiLowered(trimmed(typed(*child<QLineEdit>(picker, "Edit1"), input())));
        QStringList expected;
        for (const SeedMember& m : seedMembers())
            if (asciiLowered(m.initials).startsWith(text))
                expected << m.card;
        const QStringList found = column(picker, "ag1", 1);
        // A refusal must leave the recent lines unchanged.
        if (!prompter.shown().empty()) {
            EXPECT_EQ(found, recent) << "refused, yet the lines changed";
        } else if (mode == PickFromMembers) {
            EXPECT_EQ(found, expected);
        } else {
            for (const QString& card : found)
                EXPECT_TRUE(expected.contains(card)) << card.toStdString();
        }
        expectNoRawError();
    }
    expectNothingWritten();
}

// Every card box: the counter's two pages, the recharge page, the four
// history screens and the referral report look the card up, find no member,
// list nothing and write nothing.
TEST_P(OddInputTest, CardLookupsFindNobodyAndListNothing) {
    // page becomes the context's pageIndex, which picks the counter's second page. lists says
    // whether ag1 must be checked for records.
    const struct {
        ScreenId id;
        int page;
        bool lists; // the grid `ag1` lists the card's records
    } screens[] = {
        {ScreenId::Sale, 0, false},
        {ScreenId::Sale, 1, false},
        {ScreenId::Recharge, 0, false},
        {ScreenId::PointsHistory, 0, true},
        {ScreenId::RechargeHistory, 0, true},
        {ScreenId::ConsumptionHistory, 0, true},
        {ScreenId::RedemptionHistory, 0, true},
        {ScreenId::Referrals, 0, true},
    };
    for (const auto& s : screens) {
        // The trace joins screen id and page. For example, id 3 on page 1 traces as 31.
        SCOPED_TRACE(int(s.id) * 10 + s.page);
        prompter.clear();
        ScreenContext context{dm.get(), &prompter, &clock, &session, &dialogs};
        context.pageIndex = s.page;
        const std::unique_ptr<QWidget> screen(registry.make(s.id, QStringLiteral("odd"), nullptr, context));
        auto* card = child<QLineEdit>(*screen, "re1");
        ASSERT_NE(card, nullptr);
        // Each screen reads the card from re1 and looks it up on sb1. A message must tell the
        // operator the card is unknown.
        typed(*card, input());
        click(*screen, "sb1");
        EXPECT_FALSE(prompter.shown().empty()) << "an unknown card is told";
        if (s.lists) {
            // Column 0 is the number column, and only totals lines may remain in it.
            const QStringList listed = column(*screen, "ag1", 0);
            EXPECT_TRUE(std::all_of(listed.begin(), listed.end(), isTotalsRow))
                << listed.join(u',').toStdString();
        }
        // On the counter, an unknown card must not become the sale's customer.
        if (auto* sale = qobject_cast<SaleScreen*>(screen.get())) {
            EXPECT_TRUE(sale->customerCard().isEmpty());
        }
        expectNoRawError();
    }
    expectNothingWritten();
}

// The card filter of the three statistics lists keeps every line of other cards out.
TEST_P(OddInputTest, StatisticsCardFilterListsNoOtherCard) {
    // Each statistics list filters by the card on SpeedButton1. Only totals lines may be listed,
    // so no other card's lines get through the filter.
    for (const ScreenId id :
         {ScreenId::ConsumptionStats, ScreenId::RechargeStats, ScreenId::RedemptionStats}) {
        SCOPED_TRACE(int(id));
        prompter.clear();
        const auto screen = open(id);
        typed(*child<QLineEdit>(*screen, "re1"), input());
        click(*screen, "SpeedButton1");
        const QStringList listed = column(*screen, "ag1", 0);
        EXPECT_TRUE(std::all_of(listed.begin(), listed.end(), isTotalsRow))
            << listed.join(u',').toStdString();
        expectNoRawError();
    }
    expectNothingWritten();
}

// The counter's product finder lists no product for a text no product's initials hold.
TEST_P(OddInputTest, CounterProductFinderListsNothing) {
    ScreenContext context{dm.get(), &prompter, &clock, &session, &dialogs};
    const std::unique_ptr<QWidget> screen(
        registry.make(ScreenId::Sale, QStringLiteral("odd"), nullptr, context));
    auto* sale = qobject_cast<SaleScreen*>(screen.get());
    ASSERT_NE(sale, nullptr);
    // showFinder opens the finder before typing. Setting finderText must refresh finderGrid
    // without a button, since the grid is read straight away.
    sale->showFinder();
    typed(*child<QLineEdit>(*screen, "finderText"), input());
    EXPECT_TRUE(column(*screen, "finderGrid", 1).isEmpty());
    expectNoRawError();
    expectNothingWritten();
}

// A member saved with the odd text in every text field reads it back exactly
// (trimmed, as every field is), or is refused with a message and not saved.
// A NUL or a lone surrogate cannot be kept by the databases: those are refused.
TEST_P(OddInputTest, MemberFormKeepsTheTextOrRefusesIt) {
    const struct {
        const char* field; // the field that gets the odd text
        const char* column;
    } fields[] = {{"Edit2", "name"}, {"Edit1", "cardnum"}};
    for (const auto& f : fields) {
        SCOPED_TRACE(f.field);
        prompter.clear();
        // Retaken each pass so that each pass's writes are measured on their own.
        before = snapshot();
        const auto form = open(ScreenId::NewMember);
        // Card 2001, a plain name and Edit4 are filled first so the form is complete. The odd text
        // then replaces either the name or the card.
        child<QLineEdit>(*form, "Edit1")->setText(QStringLiteral("2001"));
        child<QLineEdit>(*form, "Edit2")->setText(QStringLiteral("新会员"));
        child<QLineEdit>(*form, "Edit4")->setText(QStringLiteral("123"));
        const QString text = trimmed(typed(*child<QLineEdit>(*form, f.field), input()));
        // Telephone, id, referrer and memo also get the odd text, but only in the name pass. In
        // the card pass they stay empty and are not checked.
        QString tel, id, referrer, memo;
        if (QLatin1String(f.field) == "Edit2") {
            tel = trimmed(typed(*child<QLineEdit>(*form, "Edit3"), input()));
            id = trimmed(typed(*child<QLineEdit>(*form, "Edit6"), input()));
            referrer = trimmed(typed(*child<QLineEdit>(*form, "Edit5"), input()));
            child<QPlainTextEdit>(*form, "Memo1")->setPlainText(input());
            memo = trimmed(child<QPlainTextEdit>(*form, "Memo1")->toPlainText());
        }
        // The saved row is found by card: the trimmed odd text in the card pass, or 2001 in the
        // name pass.
        const QString card = QLatin1String(f.column) == "cardnum" ? text : QStringLiteral("2001");
        click(*form, "ToolButton2");
        expectNoRawError();
        // Only member rows may be added. A write to any other table, or a changed or removed row,
        // fails here.
        const std::map<QString, int> added = expectOnlyAdded({QStringLiteral("member")});
        const int newMembers = added.count(QStringLiteral("member")) ? added.at(QStringLiteral("member")) : 0;
        // Input that is not well-formed text must be refused with a message and leave no new
        // member. The loop then moves to the next field.
        if (unstorable()) {
            EXPECT_EQ(newMembers, 0) << "saved a text no database keeps";
            EXPECT_FALSE(prompter.shown().empty()) << "refused without a word";
            continue;
        }
        ASSERT_EQ(newMembers, 1) << prompter.texts().join(u'\n').toStdString();
        const auto saved = dm->selectOne(QStringLiteral("SELECT * FROM member WHERE cardnum = ?"), {card});
        ASSERT_TRUE(saved.has_value());
        EXPECT_EQ(saved->text(QString::fromLatin1(f.column)), text);
        if (!tel.isEmpty()) {
            EXPECT_EQ(saved->text(QStringLiteral("tel")), tel);
            EXPECT_EQ(saved->text(QStringLiteral("sid")), id);
            EXPECT_EQ(saved->text(QStringLiteral("tuiper")), referrer);
            EXPECT_EQ(saved->text(QStringLiteral("dem")), memo);
        }
        // Deleting the new member restores the seeded rows before the next pass takes its
        // snapshot.
        dm->exec(QStringLiteral("DELETE FROM member WHERE cardnum = ?"), {card});
    }
}

// A level named with the odd text reads back exactly, or is refused.
TEST_P(OddInputTest, LevelNameIsKeptOrRefused) {
    const auto dialog = open(ScreenId::MemberLevels);
    const QString name = trimmed(typed(*child<QLineEdit>(*dialog, "Edit1"), input()));
    // ToolButton2 saves the new level named in Edit1.
    click(*dialog, "ToolButton2");
    expectNoRawError();
    const std::map<QString, int> added = expectOnlyAdded({QStringLiteral("memdenji")});
    const int levels = added.count(QStringLiteral("memdenji")) ? added.at(QStringLiteral("memdenji")) : 0;
    if (unstorable()) {
        EXPECT_EQ(levels, 0);
        EXPECT_FALSE(prompter.shown().empty());
        return;
    }
    ASSERT_EQ(levels, 1) << prompter.texts().join(u'\n').toStdString();
    // Exactly one level row holds the trimmed name.
    EXPECT_EQ(dm->scalar(QStringLiteral("SELECT count(*) FROM memdenji WHERE jibie = ?"), {name}).toInt(), 1);

    // The member list shows the level as a node of its tree, which lists no member.
    const auto list = open(ScreenId::MemberList);
    auto* tree = child<QTreeWidget>(*list, "rt1");
    QTreeWidgetItem* node = nullptr;
    // Walks every node of the tree and keeps the last one whose text equals the level name.
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        if ((*it)->text(0) == name)
            node = *it;
    ASSERT_NE(node, nullptr);
    emit tree->itemClicked(node, 0);
    // The new level has no members, so clicking its node lists no card.
    EXPECT_TRUE(column(*list, "ag1", 1).isEmpty());
    expectNoRawError();
}

// Products and gifts with the odd text as code or name read back exactly, or are refused.
TEST_P(OddInputTest, CatalogueEntriesAreKeptOrRefused) {
    // Each table is tried twice: first with the odd text in the name, then in the code.
    const struct {
        const char* table;
        const char* codeColumn;
        const char* nameColumn;
        bool codeIsOdd;
    } cases[] = {
        {"myproduce", "bm", "pname", false},
        {"myproduce", "bm", "pname", true},
        {"huliping", "sid", "name", false},
        {"huliping", "sid", "name", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.table) + (c.codeIsOdd ? " code" : " name"));
        prompter.clear();
        before = snapshot();
        std::unique_ptr<QDialog> dialog;
        if (QLatin1String(c.table) == "myproduce") {
            // startAdding puts the dialog into adding mode before its fields are filled. The
            // unique_ptr then owns the dialog.
            auto* product = new ProductDialog(*dm, prompter);
            product->startAdding();
            dialog.reset(product);
        } else {
            auto* gift = new GiftDialog(*dm, prompter);
            gift->startAdding();
            dialog.reset(gift);
            // The gift's further amount fields get fixed values, so the entry is complete apart
            // from the odd text.
            child<AmountEdit>(*dialog, "re2")->setValue(0);
            child<AmountEdit>(*dialog, "re3")->setValue(4);
            child<AmountEdit>(*dialog, "re4")->setValue(4);
        }
        child<AmountEdit>(*dialog, "re1")->setValue(12);
        auto* code = child<QLineEdit>(*dialog, "Edit1");
        auto* name = child<QLineEdit>(*dialog, "Edit2");
        code->setText(QStringLiteral("Q1"));
        name->setText(QStringLiteral("新品"));
        // "Q1" and "新品" are plain values; the odd text then replaces one of them.
        typed(c.codeIsOdd ? *code : *name, input());
        const QString codeText = trimmed(code->text());
        const QString nameText = trimmed(name->text());
        click(*dialog, "ToolButton2");
        expectNoRawError();
        const std::map<QString, int> added = expectOnlyAdded({QString::fromLatin1(c.table)});
        const int rows =
            added.count(QString::fromLatin1(c.table)) ? added.at(QString::fromLatin1(c.table)) : 0;
        if (unstorable()) {
            EXPECT_EQ(rows, 0);
            EXPECT_FALSE(prompter.shown().empty());
            continue;
        }
        ASSERT_EQ(rows, 1) << prompter.texts().join(u'\n').toStdString();
        // The row is found by the trimmed code, and its name must equal the trimmed name.
        const auto saved =
            dm->selectOne(QStringLiteral("SELECT * FROM %1 WHERE %2 = ?")
                              .arg(QString::fromLatin1(c.table), QString::fromLatin1(c.codeColumn)),
                          {codeText});
        ASSERT_TRUE(saved.has_value());
        EXPECT_EQ(saved->text(QString::fromLatin1(c.nameColumn)), nameText);
        // Removing the row restores the seeded catalogue before the next case.
        dm->exec(QStringLiteral("DELETE FROM %1 WHERE %2 = ?")
                     .arg(QString::fromLatin1(c.table), QString::fromLatin1(c.codeColumn)),
                 {codeText});
    }
}

// A user added with the odd text as name reads back exactly, or is refused.
TEST_P(OddInputTest, UserNameIsKeptOrRefused) {
    UsersDialog dialog(*dm, prompter, session);
    // prepare and then choose(Add) put the dialog into adding a user before fe1 gets the name.
    dialog.prepare();
    dialog.choose(UsersDialog::Operation::Add);
    const QString name = trimmed(typed(*child<QLineEdit>(dialog, "fe1"), input()));
    child<QLineEdit>(dialog, "fe2")->setText(QStringLiteral("abc"));
    // "root1" is the second text createFirstAdministrator got for the seeded boss.
    child<QLineEdit>(dialog, "fe6")->setText(QStringLiteral("root1"));
    click(dialog, "saveUser");
    expectNoRawError();
    const std::map<QString, int> added = expectOnlyAdded({QStringLiteral("admin")});
    const int users = added.count(QStringLiteral("admin")) ? added.at(QStringLiteral("admin")) : 0;
    if (unstorable()) {
        EXPECT_EQ(users, 0);
        EXPECT_FALSE(prompter.shown().empty());
        return;
    }
    ASSERT_EQ(users, 1) << prompter.texts().join(u'\n').toStdString();
    // The trimmed name must be stored exactly once.
    EXPECT_EQ(dm->scalar(QStringLiteral("SELECT count(*) FROM admin WHERE name = ?"), {name}).toInt(), 1);
}

// Signing in as the odd text is refused with the sign-in's own words.
TEST_P(OddInputTest, SignInRefusesTheOddUserName) {
    SignInWindow window(*dm, prompter, clock);
    auto* user = child<QComboBox>(window, "ufe1");
    ASSERT_TRUE(user->isEditable());
    // The user box is editable, so the odd text goes in as edit text rather than as a listed
    // choice.
    user->setEditText(input());
    child<QLineEdit>(window, "ufe2")->setText(QStringLiteral("root1"));
    window.signIn();
    // Any result except Accepted counts as refused, but a message must have been shown.
    EXPECT_NE(window.result(), QDialog::Accepted);
    EXPECT_FALSE(prompter.shown().empty());
    expectNoRawError();
    expectNothingWritten();
}

// A recharge with the odd text as its remark keeps the remark, or is refused
// (after the confirmation) with nothing written.
TEST_P(OddInputTest, RechargeRemarkIsKeptOrRefused) {
    const auto screen = open(ScreenId::Recharge);
    // Seeded card 1001 is looked up first, so the recharge has a member.
    child<QLineEdit>(*screen, "re1")->setText(QStringLiteral("1001"));
    click(*screen, "sb1");
    child<AmountEdit>(*screen, "re2")->setValue(10);
    auto* remark = child<QPlainTextEdit>(*screen, "remark");
    remark->setPlainText(input());
    const QString kept = trimmed(remark->toPlainText());
    // Answers yes to the confirmation the recharge button asks.
    prompter.yes();
    child<QAbstractButton>(*screen, "rechargeButton")->click();
    expectNoRawError();
    // Only inpay and yuerminxi may gain rows. member and daytotal are exempt from the check, since
    // a recharge may change existing rows there.
    const std::map<QString, int> added =
        expectOnlyAdded({QStringLiteral("inpay"), QStringLiteral("yuerminxi")},
                        {QStringLiteral("member"), QStringLiteral("daytotal")});
    const int recharges = added.count(QStringLiteral("inpay")) ? added.at(QStringLiteral("inpay")) : 0;
    // The balance history row goes with the recharge, remark and all.
    EXPECT_EQ(added.count(QStringLiteral("yuerminxi")) ? added.at(QStringLiteral("yuerminxi")) : 0,
              recharges);
    if (unstorable()) {
        EXPECT_EQ(recharges, 0);
        EXPECT_FALSE(prompter.shown().empty());
        return;
    }
    ASSERT_EQ(recharges, 1) << prompter.texts().join(u'\n').toStdString();
    const auto row = dm->selectOne(QStringLiteral("SELECT dem FROM inpay ORDER BY id DESC LIMIT 1"));
    ASSERT_TRUE(row.has_value());
    // The stored dem must end with the trimmed remark, even if other text comes before it.
    EXPECT_TRUE(row->text(QStringLiteral("dem")).endsWith(kept));
    const auto balanceRow =
        dm->selectOne(QStringLiteral("SELECT dem FROM yuerminxi ORDER BY id DESC LIMIT 1"));
    ASSERT_TRUE(balanceRow.has_value());
    // The balance history row carries the same dem as the recharge.
    EXPECT_EQ(balanceRow->text(QStringLiteral("dem")), row->text(QStringLiteral("dem")));
}

// A sale with the odd text as its remark and as an item's remark keeps both,
// or is refused (after the questions) with nothing written.
TEST_P(OddInputTest, SaleRemarksAreKeptOrRefused) {
    SaleScreen screen(*dm, prompter, clock, dialogs, QStringLiteral("boss"));
    // Default PostingParameters come from this source for the whole sale.
    screen.setParameterSource([] { return PostingParameters{}; });
    screen.reset(SaleScreen::SalePage);
    child<QCheckBox>(screen, "printSale")->setChecked(false);
    screen.lookup()->setCardText(QStringLiteral("1001"));
    screen.lookup()->lookUp();
    // Row 0 gets product P1 and the odd text as its line remark.
    screen.items()->setCell(0, SaleItemGrid::Code, QStringLiteral("P1"));
    screen.items()->setCell(0, SaleItemGrid::Product, QStringLiteral("洗发水"));
    screen.items()->setCell(0, SaleItemGrid::Remark, input());
    child<AmountEdit>(screen, "re2")->setAmount(10);
    auto* remark = child<QPlainTextEdit>(screen, "remark");
    remark->setPlainText(input());
    const QString kept = trimmed(remark->toPlainText());

    prompter.yes();
    // When the sale opens a SettlementDialog, ScriptedDialogs runs this instead of the operator:
    // it receives exactly the amount due and settles.
    dialogs.answer<SettlementDialog>([](SettlementDialog& dialog) {
        dialog.setReceived(dialog.due());
        dialog.settle();
    });
    click(screen, "settle");
    expectNoRawError();
    // Orders, their lines and the rows in mingxi may be added. member and daytotal are exempt, as
    // for the recharge.
    const std::map<QString, int> added =
        expectOnlyAdded({QStringLiteral("dindang"), QStringLiteral("buydemo"), QStringLiteral("mingxi")},
                        {QStringLiteral("member"), QStringLiteral("daytotal")});
    const int orders = added.count(QStringLiteral("dindang")) ? added.at(QStringLiteral("dindang")) : 0;
    if (unstorable()) {
        EXPECT_EQ(orders, 0);
        EXPECT_FALSE(prompter.shown().empty());
        return;
    }
    ASSERT_EQ(orders, 1) << prompter.texts().join(u'\n').toStdString();
    const auto order = dm->selectOne(QStringLiteral("SELECT lsh, dem FROM dindang ORDER BY id DESC LIMIT 1"));
    ASSERT_TRUE(order.has_value());
    // The order's dem holds the trimmed remark exactly.
    EXPECT_EQ(order->text(QStringLiteral("dem")), kept);
    // The item line is found through the order's lsh, and its dem must be the trimmed item remark.
    const auto line = dm->selectOne(QStringLiteral("SELECT * FROM buydemo WHERE lsh = ?"),
                                    {order->text(QStringLiteral("lsh"))});
    ASSERT_TRUE(line.has_value());
    EXPECT_EQ(line->text(QStringLiteral("dem")), trimmed(input()));
}

// Runs every test once for each backend paired with each odd input, named backend_inputname.
VD_WITH_EVERY_ODD_INPUT(OddInputTest);

} // namespace
} // namespace vd::test
