/*
 * Tests the product and gift catalogue screens and their add and edit dialogs by driving widgets
 * found by object name. CatalogScreenTest runs on SQLite only. Its scripted prompter answers
 * messages, confirmations and file choices in queue order, and its scripted dialogs run a callback
 * when a screen opens a dialog. Pictures are stored in the spic table of the picture database.
 * CatalogTypingTest types into the dialogs on both backends and saves through a tool button that
 * leaves the last box still being edited, so each save must take in text not yet committed.
 */
#include "db_fixture.h"
#include "sales/catalog_dialogs.h"
#include "sales/catalog_screens.h"
#include "sales/sales_screens.h"
#include "support/operator_input.h"
#include "support/scripted_dialogs.h"
#include "support/scripted_prompter.h"
#include "ui/amount_edit.h"
#include "ui/screen_registry.h"

#include <QAbstractButton>
#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QToolButton>

namespace vd::test {
namespace {

// Records a failure naming the widget when none is found, and returns the null pointer all the
// same.
template <typename T> T* child(const QWidget& parent, const char* name) {
    T* widget = parent.findChild<T*>(QLatin1String(name));
    EXPECT_NE(widget, nullptr) << name;
    return widget;
}

void click(const QWidget& parent, const char* name) {
    child<QAbstractButton>(parent, name)->click();
}

// The grid's texts, row by row, cells joined by "|".
QStringList gridRows(const QWidget& screen) {
    // A cell without an item reads as an empty string, so an empty memo leaves a trailing "|".
    const auto* grid = child<QTableWidget>(screen, "ag1");
    QStringList rows;
    for (int r = 0; r < grid->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < grid->columnCount(); ++c)
            cells << (grid->item(r, c) ? grid->item(r, c)->text() : QString());
        rows << cells.join(QLatin1Char('|'));
    }
    return rows;
}

// The tick box lives in column 0; every row is expected to have an item there.
QList<Qt::CheckState> ticks(const QWidget& screen) {
    const auto* grid = child<QTableWidget>(screen, "ag1");
    QList<Qt::CheckState> states;
    for (int r = 0; r < grid->rowCount(); ++r)
        states << grid->item(r, 0)->checkState();
    return states;
}

// setCurrentCell does not emit cellClicked, so the signal is emitted by hand; column 1 keeps clear
// of the tick column.
void selectRow(const QWidget& screen, int row) {
    auto* grid = child<QTableWidget>(screen, "ag1");
    grid->setCurrentCell(row, 1);
    emit grid->cellClicked(row, 1);
}

class CatalogScreenTest : public DbFixture {
protected:
    // The temporary picture folder must exist before any test writes a picture file into it.
    void SetUp() override {
        open(Backend::Sqlite);
        ASSERT_TRUE(pictures.isValid());
    }

    // Writes straight to the table, bypassing the dialogs and their checks.
    void addProduct(const char* code, const char* name, double price) {
        dm->exec(QStringLiteral("INSERT INTO myproduce (bm, pname, price, dem) VALUES (?, ?, ?, '')"),
                 {QString::fromUtf8(code), QString::fromUtf8(name), price});
    }
    // The stock fills both remaining and total with none redeemed, so redeemed + remaining = total
    // holds.
    void addGift(const char* sid, const char* name, double points, double stock) {
        dm->exec(QStringLiteral("INSERT INTO huliping (sid, name, jifen, outhave, nowhave, tnum, dem) "
                                "VALUES (?, ?, ?, 0, ?, ?, '')"),
                 {QString::fromUtf8(sid), QString::fromUtf8(name), points, stock, stock});
    }
    // A picture file of the given size and colour; its path.
    QString pictureFile(const char* fileName, QSize size = {40, 30}) const {
        QImage image(size, QImage::Format_RGB32);
        image.fill(Qt::darkGreen);
        const QString path = pictures.filePath(QString::fromUtf8(fileName));
        EXPECT_TRUE(image.save(path));
        return path;
    }
    // First picture row of a gift, read from the picture database; empty when none is stored.
    std::optional<Row> pictureRow(const char* sid) {
        return dm->selectOne(QStringLiteral("SELECT pic, ext FROM spic WHERE sid = ? ORDER BY id"),
                             {QString::fromUtf8(sid)}, Db::Pic);
    }

    static void fillProduct(ProductDialog& d, const QString& code, const QString& name, double price) {
        child<QLineEdit>(d, "Edit1")->setText(code);
        child<QLineEdit>(d, "Edit2")->setText(name);
        child<AmountEdit>(d, "re1")->setValue(price);
    }
    // Points are fixed at 150; out, now and total go into the redeemed, remaining and total boxes.
    static void fillGift(GiftDialog& d, const QString& sid, double out, double now, double total) {
        child<QLineEdit>(d, "Edit1")->setText(sid);
        child<QLineEdit>(d, "Edit2")->setText(QStringLiteral("雨伞"));
        child<AmountEdit>(d, "re1")->setValue(150);
        child<AmountEdit>(d, "re2")->setValue(out);
        child<AmountEdit>(d, "re3")->setValue(now);
        child<AmountEdit>(d, "re4")->setValue(total);
    }

    // Answers are consumed in the order the code under test asks.
    ScriptedPrompter prompter;
    ScriptedDialogs dialogs;
    QTemporaryDir pictures;
};

TEST_F(CatalogScreenTest, TheShellOpensBothListsFilled) {
    addProduct("P001", "洗发护理", 38.5);
    addGift("G001", "购物袋", 50, 100);
    ScreenRegistry registry;
    registerSalesScreens(registry);
    const Session session;
    // The context hands each screen the database, the prompter, the session and the scripted
    // dialogs; the remaining slot is left null.
    ScreenContext context{dm.get(), &prompter, nullptr, &session, &dialogs};

    std::unique_ptr<QWidget> products(
        registry.make(ScreenId::ProductList, QStringLiteral("产品/服务项目管理"), nullptr, context));
    // The list opens already read: one row numbered 1, unticked, with an empty memo cell.
    EXPECT_EQ(products->objectName(), "Tmyproduce");
    EXPECT_EQ(products->windowTitle(), "产品/服务设置");
    EXPECT_EQ(gridRows(*products), QStringList{"1|P001|洗发护理|38.5|"});
    EXPECT_EQ(ticks(*products), QList<Qt::CheckState>{Qt::Unchecked});
    // The tick column is 45 pixels wide.
    EXPECT_EQ(child<QTableWidget>(*products, "ag1")->columnWidth(0), 45);

    std::unique_ptr<QWidget> gifts(
        registry.make(ScreenId::GiftList, QStringLiteral("礼品设置"), nullptr, context));
    EXPECT_EQ(gifts->objectName(), "Tmyliping");
    // Gift rows show points, then redeemed 0 and 100 in stock.
    EXPECT_EQ(gridRows(*gifts), QStringList{"1|G001|购物袋|50|0|100|"});
}

TEST_F(CatalogScreenTest, NewProductsAreAddedOneAfterAnotherInAnOpenDialog) {
    ProductListScreen screen(*dm, prompter, dialogs);
    screen.listProducts();
    // The callback runs while the add button holds the dialog open, so all three saves happen in
    // one dialog session.
    dialogs.answer<ProductDialog>([&](ProductDialog& d) {
        EXPECT_EQ(d.objectName(), "Tmyaddproduce");
        EXPECT_EQ(d.windowTitle(), "新增产品信息");
        // Blanks around the code are trimmed, so the row is stored as P1.
        fillProduct(d, QStringLiteral(" P1 "), QStringLiteral("洗发"), 30);
        click(d, "ToolButton2");
        // The values stay for the next entry; a second save of the same code is refused.
        click(d, "ToolButton2");
        fillProduct(d, QStringLiteral("P2"), QStringLiteral("修眉"), 15);
        click(d, "ToolButton2");
        // A save in add mode does not accept the dialog; it stays open for the next entry.
        EXPECT_NE(d.result(), QDialog::Accepted);
    });
    click(screen, "ToolButton1");
    EXPECT_EQ(prompter.texts(),
              QStringList({"添加完毕", "该编码的产品或服务已存在，请换个编码吧", "添加完毕"}));
    EXPECT_EQ(prompter.shown().front().caption, "信息提示");
    // The list is read again after the dialog closes and shows both products.
    EXPECT_EQ(gridRows(screen), QStringList({"1|P1|洗发|30|", "2|P2|修眉|15|"}));
}

TEST_F(CatalogScreenTest, AChangedProductKeepsItsCodeAndShowsInTheList) {
    addProduct("P1", "洗发", 30);
    ProductListScreen screen(*dm, prompter, dialogs);
    screen.listProducts();
    // Without a selected row nothing opens.
    click(screen, "ToolButton2");

    selectRow(screen, 0);
    dialogs.answer<ProductDialog>([&](ProductDialog& d) {
        EXPECT_EQ(d.mode(), CatalogMode::Editing);
        // Editing locks the code box, and the price shows one decimal.
        EXPECT_FALSE(child<QLineEdit>(d, "Edit1")->isEnabled());
        EXPECT_EQ(child<AmountEdit>(d, "re1")->text(), "30.0");
        child<AmountEdit>(d, "re1")->setValue(35);
        child<QPlainTextEdit>(d, "Memo1")->setPlainText(QStringLiteral("夏季价"));
        click(d, "ToolButton2");
    });
    click(screen, "ToolButton2");
    EXPECT_EQ(prompter.texts(), QStringList{"修改完毕"});
    EXPECT_EQ(gridRows(screen), QStringList{"1|P1|洗发|35|夏季价"});
}

TEST_F(CatalogScreenTest, ProductsAndGiftsAreRemovedOnlyAfterAYes) {
    addProduct("P1", "洗发", 30);
    addGift("G1", "雨伞", 150, 5);
    // A picture row for G1, so the delete is seen to take the gift's picture with it.
    dm->exec(QStringLiteral("INSERT INTO spic (sid, pic, ext) VALUES ('G1', 'x', '.jpg')"), {}, Db::Pic);
    ProductListScreen products(*dm, prompter, dialogs);
    products.listProducts();
    GiftListScreen gifts(*dm, prompter, dialogs);
    gifts.listGifts();

    // Answers in order: no then yes for the product, no then yes for the gift.
    prompter.no().yes().no().yes();
    for (QWidget* screen : {static_cast<QWidget*>(&products), static_cast<QWidget*>(&gifts)}) {
        selectRow(*screen, 0);
        click(*screen, "ToolButton3");
        EXPECT_EQ(gridRows(*screen).size(), 1);
        click(*screen, "ToolButton3");
        EXPECT_EQ(gridRows(*screen), QStringList());
    }
    EXPECT_EQ(prompter.shown().front().caption, "删除确认");
    // The third prompt is the gift's first confirmation, which names the gift.
    EXPECT_EQ(prompter.texts().at(2), "确定要删除选中的礼品“雨伞”吗?");
    EXPECT_FALSE(pictureRow("G1"));
}

TEST_F(CatalogScreenTest, AGiftIsSavedWithItsPictureAndTheDialogCloses) {
    GiftListScreen screen(*dm, prompter, dialogs);
    screen.listGifts();
    // The path answers the picture chooser; the upper-case extension appears lower-cased in the
    // extension box.
    prompter.answer(pictureFile("umbrella.BMP"));
    dialogs.answer<GiftDialog>([&](GiftDialog& d) {
        EXPECT_EQ(d.windowTitle(), "新增礼品信息");
        click(d, "ToolButton3");
        EXPECT_EQ(child<QLineEdit>(d, "Edit3")->text(), ".bmp");
        EXPECT_FALSE(d.picture().isNull());
        // Refused saves leave the dialog open.
        fillGift(d, QStringLiteral("G1"), 0, 5, 6);
        click(d, "ToolButton2");
        EXPECT_NE(d.result(), QDialog::Accepted);
        // 0 + 5 = 5 passes, and adding a gift closes the dialog, unlike adding a product.
        fillGift(d, QStringLiteral("G1"), 0, 5, 5);
        click(d, "ToolButton2");
        EXPECT_EQ(d.result(), QDialog::Accepted);
    });
    click(screen, "ToolButton1");
    // The picture message comes first, from loading the picture, then the refused save, then the
    // added message.
    EXPECT_EQ(
        prompter.texts(),
        QStringList({"截入礼品图片", "已兑换数量+剩余数量<>总数量，两者相加和必需等于总数量哦", "添加完毕"}));
    EXPECT_EQ(gridRows(screen), QStringList{"1|G1|雨伞|150|0|5|"});
    const auto picture = pictureRow("G1");
    ASSERT_TRUE(picture);
    // The stored bytes begin with the bitmap header, matching the .bmp extension.
    EXPECT_TRUE(picture->bytes("pic").startsWith("BM"));
    EXPECT_EQ(picture->text("ext"), ".bmp");
}

TEST_F(CatalogScreenTest, AJpegPictureIsStoredAsJpegWhateverTheFileHeld) {
    GiftDialog dialog(*dm, prompter);
    dialog.startAdding();
    // A ".jpg" name over bitmap content.
    const QString path = pictureFile("odd.bmp");
    const QString renamed = pictures.filePath(QStringLiteral("odd.jpg"));
    ASSERT_TRUE(QFile::rename(path, renamed));
    prompter.answer(renamed);
    click(dialog, "ToolButton3");
    fillGift(dialog, QStringLiteral("G1"), 0, 1, 1);
    click(dialog, "ToolButton2");
    const auto picture = pictureRow("G1");
    ASSERT_TRUE(picture);
    // The leading bytes are the JPEG start marker: the picture is stored encoded by its extension,
    // not as the file's bitmap bytes.
    EXPECT_TRUE(picture->bytes("pic").startsWith("\xFF\xD8"));
    EXPECT_EQ(picture->text("ext"), ".jpg");
}

TEST_F(CatalogScreenTest, EditingAGiftWithoutANewPictureKeepsTheStoredOne) {
    GiftDialog adding(*dm, prompter);
    adding.startAdding();
    // The path answers this dialog's chooser; the queued cancel answers the chooser in the third
    // dialog below.
    prompter.answer(pictureFile("a.bmp")).cancel();
    click(adding, "ToolButton3");
    fillGift(adding, QStringLiteral("G1"), 0, 5, 5);
    click(adding, "ToolButton2");
    const QByteArray stored = pictureRow("G1")->bytes("pic");

    GiftDialog editing(*dm, prompter);
    // The id is trimmed on load, so " G1" finds G1; the stored picture is loaded while the
    // extension box stays empty.
    ASSERT_TRUE(editing.load(QStringLiteral(" G1")));
    EXPECT_FALSE(editing.picture().isNull());
    EXPECT_EQ(child<QLineEdit>(editing, "Edit3")->text(), "");
    EXPECT_FALSE(child<QLineEdit>(editing, "Edit1")->isEnabled());
    // Gift counts show two decimals, where a product price shows one.
    EXPECT_EQ(child<AmountEdit>(editing, "re3")->text(), "5.00");
    // Redeemed may exceed what is left once redemptions have moved stock.
    child<AmountEdit>(editing, "re2")->setValue(4);
    child<AmountEdit>(editing, "re3")->setValue(3);
    child<AmountEdit>(editing, "re4")->setValue(7);
    click(editing, "ToolButton2");
    EXPECT_EQ(editing.result(), QDialog::Accepted);
    // With no new picture chosen, the save leaves the stored bytes as they were.
    EXPECT_EQ(pictureRow("G1")->bytes("pic"), stored);

    // Choosing a picture and cancelling clears the box: nothing new is stored either.
    GiftDialog again(*dm, prompter);
    ASSERT_TRUE(again.load(QStringLiteral("G1")));
    // The chooser gets the queued cancel: the picture box clears, yet the save below stores no
    // change.
    click(again, "ToolButton3");
    EXPECT_TRUE(again.picture().isNull());
    click(again, "ToolButton2");
    EXPECT_EQ(pictureRow("G1")->bytes("pic"), stored);
    // The picture message appears only where a file was taken, and each save adds its own message.
    EXPECT_EQ(prompter.texts(),
              QStringList({"截入礼品图片", "添加完毕", "修改完毕", "截入礼品图片", "修改完毕"}));
}

// Prices and gift counts are typed as whole numbers, shown with their decimals.
TEST_F(CatalogScreenTest, NumberFieldsTakeWholeNumbersOnly) {
    ProductDialog product(*dm, prompter);
    GiftDialog gift(*dm, prompter);
    struct Case {
        const char* typed;
        QValidator::State state;
    };
    // Whole numbers pass with group separators, zero decimals or a sign; any non-zero fraction and
    // any non-number is refused.
    const Case cases[] = {{"35", QValidator::Acceptable},    {"1,200.0", QValidator::Acceptable},
                          {"35.00", QValidator::Acceptable}, {"-3", QValidator::Acceptable},
                          {"35.5", QValidator::Invalid},     {"3.05", QValidator::Invalid},
                          {"abc", QValidator::Invalid}};
    for (AmountEdit* field : {child<AmountEdit>(product, "re1"), child<AmountEdit>(gift, "re4")})
        for (const Case& c : cases) {
            QString text = QString::fromUtf8(c.typed);
            // Cursor at the end, as after typing the whole text.
            int pos = int(text.size());
            EXPECT_EQ(field->validate(text, pos), c.state) << c.typed;
        }
}

TEST_F(CatalogScreenTest, AGiftThatDisappearedIsReportedAndNotOpened) {
    addGift("G1", "雨伞", 150, 5);
    GiftListScreen screen(*dm, prompter, dialogs);
    screen.listGifts();
    selectRow(screen, 0);
    // The row is removed between listing and opening, so the load on opening finds nothing.
    dm->exec(QStringLiteral("DELETE FROM huliping"));
    click(screen, "ToolButton2");
    EXPECT_EQ(prompter.texts(), QStringList{"数据库中无法找到该记录"});
    EXPECT_TRUE(dialogs.opened().isEmpty());
    // The list is read again all the same.
    EXPECT_EQ(gridRows(screen), QStringList());
}

TEST_F(CatalogScreenTest, AClickTicksOnlyTheClickedGiftAndShowsItsPicture) {
    addGift("G1", "雨伞", 150, 5);
    addGift("G2", "毛巾", 100, 5);
    // A JPEG picture for G1 only, so the first row has a picture to show and the second has none.
    QImage image(20, 20, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG");
    dm->exec(QStringLiteral("INSERT INTO spic (sid, pic, ext) VALUES ('G1', ?, '.jpg')"), {bytes}, Db::Pic);

    GiftListScreen screen(*dm, prompter, dialogs);
    screen.listGifts();
    selectRow(screen, 0);
    // Selecting a row ticks it and clears every other tick.
    EXPECT_EQ(ticks(screen), (QList<Qt::CheckState>{Qt::Checked, Qt::Unchecked}));
    EXPECT_TRUE(screen.showsPicture());
    selectRow(screen, 1);
    EXPECT_EQ(ticks(screen), (QList<Qt::CheckState>{Qt::Unchecked, Qt::Checked}));
    EXPECT_FALSE(screen.showsPicture());

    // A double click opens the gift for changing.
    dialogs.answer<GiftDialog>([](GiftDialog& d) { EXPECT_EQ(d.mode(), CatalogMode::Editing); });
    // Double-clicking row 1 opens G2 through the scripted dialogs.
    emit child<QTableWidget>(screen, "ag1")->cellDoubleClicked(1, 2);
    EXPECT_EQ(dialogs.opened().size(), 1);
}

// The catalogue dialogs as an operator uses them, typed at and clicked, on
// both backends. "保存当前信息" is a tool button, which never takes the focus:
// the box typed in last is still being edited when the save runs.
class CatalogTypingTest : public DbTest {
protected:
    // The row is expected to exist; the optional is dereferenced directly.
    Row product(const char* code) {
        return *dm->selectOne(QStringLiteral("SELECT * FROM myproduce WHERE bm = ?"),
                              {QString::fromUtf8(code)});
    }
    Row gift(const char* sid) {
        return *dm->selectOne(QStringLiteral("SELECT * FROM huliping WHERE sid = ?"),
                              {QString::fromUtf8(sid)});
    }
    // The tool button takes no focus, so the box being typed in is not left before the save runs.
    static void save(QDialog& dialog) { vd::test::click(child<QToolButton>(dialog, "ToolButton2")); }

    ScriptedPrompter prompter;
};
VD_ON_BOTH_BACKENDS(CatalogTypingTest);

TEST_P(CatalogTypingTest, APriceTypedIntoTheBoxIsSavedWithoutLeavingIt) {
    ProductDialog adding(*dm, prompter);
    adding.startAdding();
    // Shown and active, so typed keys reach the boxes.
    showActive(adding);
    typeOver(child<QLineEdit>(adding, "Edit1"), QStringLiteral("P1"));
    typeOver(child<QLineEdit>(adding, "Edit2"), QStringLiteral("洗发"));
    // The price is typed last, so the save has to read the box's uncommitted text.
    typeOver(child<AmountEdit>(adding, "re1"), QStringLiteral("38"));
    save(adding);
    EXPECT_EQ(prompter.texts(), QStringList{"添加完毕"});
    EXPECT_EQ(product("P1").num("price"), 38);
    adding.close();

    ProductDialog changing(*dm, prompter);
    ASSERT_TRUE(changing.load(QStringLiteral("P1")));
    showActive(changing);
    auto* price = child<AmountEdit>(changing, "re1");
    typeOver(price, QStringLiteral("45"));
    save(changing);
    EXPECT_EQ(prompter.last(), "修改完毕");
    EXPECT_EQ(product("P1").num("price"), 45);

    // An emptied box is no price: the save keeps the one the box had, and the
    // box shows it again, as it would have on being left.
    typeOver(price, QString());
    QTest::keyClick(price, Qt::Key_Backspace);
    ASSERT_EQ(price->text(), "");
    save(changing);
    EXPECT_EQ(product("P1").num("price"), 45);
    // Empty text is no price: 45 is kept, and the box is refilled with it at one decimal.
    EXPECT_EQ(price->text(), "45.0");
}

TEST_P(CatalogTypingTest, EachGiftNumberTypedIntoItsBoxIsSavedWithoutLeavingIt) {
    struct Case {
        const char* name;
        std::vector<std::pair<const char*, const char*>> typed; // box and text; the last box is not left
        double jifen, outhave, nowhave, tnum;
    };
    // In each case the box under test is typed last, so it is the one still being edited; any
    // other box is typed first so the sum rule holds, e.g. 3 redeemed + 5 left = 8 total.
    const Case cases[] = {
        {"所需积分", {{"re1", "300"}}, 300, 0, 5, 5},
        {"已兑换", {{"re4", "8"}, {"re2", "3"}}, 150, 3, 5, 8},
        {"剩余数量", {{"re4", "8"}, {"re3", "8"}}, 150, 0, 8, 8},
        {"总数量", {{"re3", "7"}, {"re4", "7"}}, 150, 0, 7, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Before each case the gift is reset to 150 points, 0 redeemed, 5 left and 5 in total.
        dm->exec(QStringLiteral("DELETE FROM huliping"));
        dm->exec(QStringLiteral("INSERT INTO huliping (sid, name, jifen, outhave, nowhave, tnum, dem) "
                                "VALUES ('G1', '雨伞', 150, 0, 5, 5, '')"));
        GiftDialog dialog(*dm, prompter);
        ASSERT_TRUE(dialog.load(QStringLiteral("G1")));
        showActive(dialog);
        for (const auto& [box, text] : c.typed)
            typeOver(child<AmountEdit>(dialog, box), QString::fromUtf8(text));
        save(dialog);
        EXPECT_EQ(prompter.last(), "修改完毕");
        const Row stored = gift("G1");
        EXPECT_EQ(QList<double>({stored.num("jifen"), stored.num("outhave"), stored.num("nowhave"),
                                 stored.num("tnum")}),
                  QList<double>({c.jifen, c.outhave, c.nowhave, c.tnum}));
    }
}

// The box takes a minus sign; the save refuses the negative points, which
// would make the other gifts of a basket cheaper.
TEST_P(CatalogTypingTest, NegativePointsForAGiftAreRefused) {
    GiftDialog dialog(*dm, prompter);
    dialog.startAdding();
    showActive(dialog);
    typeOver(child<QLineEdit>(dialog, "Edit1"), QStringLiteral("G9"));
    typeOver(child<QLineEdit>(dialog, "Edit2"), QStringLiteral("赠品"));
    typeOver(child<AmountEdit>(dialog, "re3"), QStringLiteral("1"));
    typeOver(child<AmountEdit>(dialog, "re4"), QStringLiteral("1"));
    // The points box takes the minus sign; refusing it is left to the save.
    typeOver(child<AmountEdit>(dialog, "re1"), QStringLiteral("-3"));
    save(dialog);
    EXPECT_EQ(prompter.texts(), QStringList{"所需积分不能小于0"});
    // Nothing is written, and the dialog stays visible for a correction.
    EXPECT_EQ(dm->scalar(QStringLiteral("SELECT count(*) FROM huliping")).toInt(), 0);
    EXPECT_TRUE(dialog.isVisible());
}

// Numbers the operator did not touch are saved as they are stored, although
// the boxes show them rounded to their decimals.
TEST_P(CatalogTypingTest, NumbersNotTouchedAreSavedAsStored) {
    // Stored values carry more decimals than the boxes display.
    dm->exec(
        QStringLiteral("INSERT INTO myproduce (bm, pname, price, dem) VALUES ('P1', '洗发', 12.35, '')"));
    dm->exec(QStringLiteral("INSERT INTO huliping (sid, name, jifen, outhave, nowhave, tnum, dem) "
                            "VALUES ('G1', '雨伞', 12.125, 0.5, 4.25, 4.75, '')"));

    ProductDialog product(*dm, prompter);
    ASSERT_TRUE(product.load(QStringLiteral("P1")));
    showActive(product);
    // A click into the memo sends the typing there; the price box is never edited.
    vd::test::click(child<QPlainTextEdit>(product, "Memo1"));
    typeKeys(child<QPlainTextEdit>(product, "Memo1"), QStringLiteral("周末特价"));
    save(product);
    EXPECT_EQ(this->product("P1").text("dem"), "周末特价");
    // 12.35 survives, although the box shows it at one decimal.
    EXPECT_EQ(this->product("P1").num("price"), 12.35);
    product.close();

    GiftDialog dialog(*dm, prompter);
    ASSERT_TRUE(dialog.load(QStringLiteral("G1")));
    showActive(dialog);
    typeOver(child<QLineEdit>(dialog, "Edit2"), QStringLiteral("折叠伞"));
    save(dialog);
    EXPECT_EQ(prompter.texts(), QStringList({"修改完毕", "修改完毕"}));
    const Row stored = gift("G1");
    EXPECT_EQ(stored.text("name"), "折叠伞");
    // The exact stored numbers are kept; only the name was typed.
    EXPECT_EQ(QList<double>(
                  {stored.num("jifen"), stored.num("outhave"), stored.num("nowhave"), stored.num("tnum")}),
              QList<double>({12.125, 0.5, 4.25, 4.75}));
}

} // namespace
} // namespace vd::test
