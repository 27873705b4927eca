/*
 * Builds the product and gift list pages and registers their makers. Each page reads its rows from
 * CatalogStore into shown_ and paints them into a numbered grid in the same order, so a grid row
 * index is also an index into shown_. Every add, change or remove runs the matching dialog or
 * store call and then relists. The gift page also shows the picture of the current row beside the
 * grid, read again whenever the current row changes. Both pages are filled once when the
 * registry's maker builds them.
 */
#include "sales/catalog_screens.h"

#include "sales/catalog_dialogs.h"
#include "ui/action_guard.h"
#include "ui/dialog_service.h"
#include "ui/numbered_grid.h"
#include "ui/screen_registry.h"
#include "ui/widgets.h"
#include "util/prompter.h"
#include "util/values.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace vd {

namespace {

// Width of the "序号" column on both pages.
constexpr int kNumberColumnWidth = 45;

QWidget* toolRow(QWidget* parent, std::initializer_list<QToolButton*> buttons) {
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    for (QToolButton* button : buttons) {
        // Reparents each button into the row, so it is laid out there and destroyed with it; the
        // stretch after them keeps the buttons at the left.
        button->setParent(row);
        layout->addWidget(button);
    }
    layout->addStretch();
    return row;
}

// Fills the grid: one row per line, numbered 1, 2, 3... in "序号", each with
// an empty tick box there.
void fillTicked(QTableWidget& grid, const std::vector<QStringList>& lines, Qt::Alignment alignment) {
    showNumbered(grid, lines);
    for (int row = 0; row < grid.rowCount(); ++row)
        for (int column = 0; column < grid.columnCount(); ++column) {
            // A cell without an item is given one here, so every cell takes the alignment and
            // column 0 always has an item to carry the tick box.
            QTableWidgetItem* item = grid.item(row, column);
            if (!item) {
                item = new QTableWidgetItem;
                grid.setItem(row, column, item);
            }
            item->setTextAlignment(alignment);
            if (column == 0) {
                item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
                // Every refill resets all ticks to unticked.
                item->setCheckState(Qt::Unchecked);
            }
        }
}

int selectedRow(const QTableWidget& grid) {
    const QList<QTableWidgetItem*> items = grid.selectedItems();
    // With several cells selected, the row of the first selected item is taken; -1 when nothing is
    // selected, which selected() turns into no entry.
    return items.isEmpty() ? -1 : items.front()->row();
}

} // namespace

// --- ProductListScreen -----------------------------------------------------

ProductListScreen::ProductListScreen(Database& dm, Prompter& prompter, DialogService& dialogs,
                                     QWidget* parent)
    : QWidget(parent), dm_(dm), prompter_(prompter), dialogs_(dialogs), store_(dm) {
    setObjectName(QStringLiteral("Tmyproduce"));
    setWindowTitle(QStringLiteral("产品/服务设置"));

    QToolButton* addButton = toolButton(QStringLiteral("ToolButton1"), QStringLiteral("新增产品/服务"), this);
    QToolButton* changeButton =
        toolButton(QStringLiteral("ToolButton2"), QStringLiteral("修改选中行信息"), this);
    QToolButton* removeButton = toolButton(QStringLiteral("ToolButton3"), QStringLiteral("删除选中行"), this);
    connect(addButton, &QToolButton::clicked, this,
            actionSlot(prompter_, this, &ProductListScreen::addProduct));
    connect(changeButton, &QToolButton::clicked, this,
            actionSlot(prompter_, this, &ProductListScreen::changeSelectedProduct));
    connect(removeButton, &QToolButton::clicked, this,
            actionSlot(prompter_, this, &ProductListScreen::removeSelectedProduct));

    grid_ = numberedGrid(this, QStringLiteral("ag1"),
                         {QStringLiteral("序号"), QStringLiteral("产品编码"), QStringLiteral("产品/服务名称"),
                          QStringLiteral("价格"), QStringLiteral("备注")});
    grid_->setColumnWidth(0, kNumberColumnWidth);
    grid_->setColumnWidth(1, 120);
    grid_->setColumnWidth(2, 220);
    grid_->setColumnWidth(3, 100);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(toolRow(this, {addButton, changeButton, removeButton}));
    layout->addWidget(grid_, 1);
}

void ProductListScreen::listProducts() {
    // shown_ is replaced before the grid is refilled, keeping the two in step for selected().
    shown_ = store_.products();
    std::vector<QStringList> lines;
    lines.reserve(shown_.size());
    for (const Product& p : shown_)
        lines.push_back({p.bm, p.pname, catalogNumberText(p.price), p.dem});
    fillTicked(*grid_, lines, Qt::AlignLeft | Qt::AlignVCenter);
}

const Product* ProductListScreen::selected() const {
    const int row = selectedRow(*grid_);
    // The bounds check covers -1 and any row the grid has beyond shown_.
    return row >= 0 && row < int(shown_.size()) ? &shown_[std::size_t(row)] : nullptr;
}

void ProductListScreen::addProduct() {
    ProductDialog dialog(dm_, prompter_, this);
    dialog.startAdding();
    dialogs_.run(dialog);
    // The list is reread even when the dialog saved nothing.
    listProducts();
}

void ProductListScreen::changeSelectedProduct() {
    const Product* product = selected();
    // A row with an empty code cannot be found by load, which looks products up by code, so it is
    // skipped without a message.
    if (!product || trimmed(product->bm).isEmpty())
        return;
    ProductDialog dialog(dm_, prompter_, this);
    if (dialog.load(product->bm))
        dialogs_.run(dialog);
    // The list shows what the dialog saved.
    listProducts();
}

void ProductListScreen::removeSelectedProduct() {
    const Product* product = selected();
    if (!product)
        return;
    if (!prompter_.confirm(QStringLiteral("删除确认"),
                           QStringLiteral("确定要删除选中的产品/服务“%1”吗?").arg(product->pname)))
        return;
    // Removal goes by id, so rows with an empty or repeated code can still be removed; the store's
    // answer is not checked, and the relisting shows the result.
    store_.removeProduct(product->id);
    listProducts();
}

// --- GiftListScreen --------------------------------------------------------

GiftListScreen::GiftListScreen(Database& dm, Prompter& prompter, DialogService& dialogs, QWidget* parent)
    : QWidget(parent), dm_(dm), prompter_(prompter), dialogs_(dialogs), store_(dm) {
    setObjectName(QStringLiteral("Tmyliping"));
    setWindowTitle(QStringLiteral("礼品设置"));

    QToolButton* addButton = toolButton(QStringLiteral("ToolButton1"), QStringLiteral("新增礼品"), this);
    QToolButton* changeButton =
        toolButton(QStringLiteral("ToolButton2"), QStringLiteral("修改礼品信息"), this);
    QToolButton* removeButton = toolButton(QStringLiteral("ToolButton3"), QStringLiteral("删除礼品"), this);
    connect(addButton, &QToolButton::clicked, this, actionSlot(prompter_, this, &GiftListScreen::addGift));
    connect(changeButton, &QToolButton::clicked, this,
            actionSlot(prompter_, this, &GiftListScreen::changeSelectedGift));
    connect(removeButton, &QToolButton::clicked, this,
            actionSlot(prompter_, this, &GiftListScreen::removeSelectedGift));

    grid_ = numberedGrid(this, QStringLiteral("ag1"),
                         {QStringLiteral("序号"), QStringLiteral("礼品编号"), QStringLiteral("社品名称"),
                          QStringLiteral("所需积分"), QStringLiteral("已兑换"), QStringLiteral("剩余数量"),
                          QStringLiteral("备注")});
    grid_->setColumnWidth(0, kNumberColumnWidth);
    grid_->setColumnWidth(1, 120);
    grid_->setColumnWidth(2, 200);
    grid_->setColumnWidth(6, 100);
    // A click only moves the tick; the picture follows the current row through currentCellChanged.
    connect(grid_, &QTableWidget::cellClicked, this, [this](int row, int) { pickRow(row); });
    connect(grid_, &QTableWidget::currentCellChanged, this, [this](int row, int, int previous, int) {
        // Moving between columns of the same row keeps the picture already shown instead of
        // reading it again.
        if (row == previous)
            return;
        const Gift* gift = row >= 0 && row < int(shown_.size()) ? &shown_[std::size_t(row)] : nullptr;
        // No current row (-1) or a row beyond shown_ passes an empty number, which clears the
        // panel.
        showPictureOf(gift ? gift->sid : QString());
    });
    connect(grid_, &QTableWidget::cellDoubleClicked, this, [this](int, int) {
        // The double click goes through runAction with the prompter; the list is reread only when
        // a gift was there to open.
        runAction(prompter_, [this] {
            if (openSelectedGift())
                listGifts();
        });
    });

    auto* pictureGroup = new QGroupBox(QStringLiteral("礼品图片"), this);
    picture_ = new QLabel(pictureGroup);
    picture_->setObjectName(QStringLiteral("Image1"));
    picture_->setAlignment(Qt::AlignCenter);
    picture_->setFixedSize(240, 200);
    auto* pictureLayout = new QVBoxLayout(pictureGroup);
    pictureLayout->addWidget(picture_);
    pictureLayout->addStretch();

    auto* body = new QHBoxLayout;
    body->addWidget(grid_, 1);
    body->addWidget(pictureGroup);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(toolRow(this, {addButton, changeButton, removeButton}));
    layout->addLayout(body, 1);
}

void GiftListScreen::listGifts() {
    shown_ = store_.gifts();
    std::vector<QStringList> lines;
    lines.reserve(shown_.size());
    for (const Gift& g : shown_)
        lines.push_back({g.sid, g.name, catalogNumberText(g.jifen), catalogNumberText(g.outhave),
                         catalogNumberText(g.nowhave), g.dem});
    // Blocks the grid's signals while it is refilled, so currentCellChanged does not read pictures
    // for rows that are being replaced; the panel is cleared by hand instead, since the blocked
    // signal would not do it.
    const QSignalBlocker quiet(grid_);
    fillTicked(*grid_, lines, Qt::AlignLeft | Qt::AlignVCenter);
    picture_->clear();
}

const Gift* GiftListScreen::selected() const {
    const int row = selectedRow(*grid_);
    return row >= 0 && row < int(shown_.size()) ? &shown_[std::size_t(row)] : nullptr;
}

bool GiftListScreen::showsPicture() const {
    // True only while the panel holds a picture; listGifts and showPictureOf clear it.
    return !picture_->pixmap().isNull();
}

void GiftListScreen::pickRow(int row) {
    // Ticks the clicked row and unticks every other, so at most one row is ticked; a row outside
    // the grid unticks them all.
    for (int r = 0; r < grid_->rowCount(); ++r)
        if (QTableWidgetItem* item = grid_->item(r, 0))
            item->setCheckState(r == row ? Qt::Checked : Qt::Unchecked);
}

void GiftListScreen::showPictureOf(const QString& sid) {
    picture_->clear();
    if (trimmed(sid).isEmpty())
        return;
    // Like an unreadable picture, a failed read leaves the panel empty.
    try {
        const auto picture = store_.giftPicture(sid);
        // Scaled to the 240 by 200 panel keeping the aspect ratio, unlike the gift dialog's box,
        // which stretches the picture.
        const QImage image = picture ? giftImage(*picture) : QImage();
        if (!image.isNull())
            picture_->setPixmap(QPixmap::fromImage(image).scaled(picture_->size(), Qt::KeepAspectRatio,
                                                                 Qt::SmoothTransformation));
    } catch (const std::exception& error) {
        qWarning("Picture of a gift not read: %s", error.what());
    }
}

void GiftListScreen::addGift() {
    GiftDialog dialog(dm_, prompter_, this);
    dialog.startAdding();
    dialogs_.run(dialog);
    listGifts();
}

bool GiftListScreen::openSelectedGift() {
    const Gift* gift = selected();
    if (!gift || trimmed(gift->sid).isEmpty())
        return false;
    GiftDialog dialog(dm_, prompter_, this);
    if (dialog.load(gift->sid))
        dialogs_.run(dialog);
    // True whenever a gift with a number was selected, even when load found no record and the
    // dialog was not shown; the caller then relists, so a gift removed elsewhere drops out of the
    // list.
    return true;
}

void GiftListScreen::changeSelectedGift() {
    // The list is reread whether or not a gift was opened.
    openSelectedGift();
    listGifts();
}

void GiftListScreen::removeSelectedGift() {
    const Gift* gift = selected();
    if (!gift)
        return;
    if (!prompter_.confirm(QStringLiteral("删除确认"),
                           QStringLiteral("确定要删除选中的礼品“%1”吗?").arg(gift->name)))
        return;
    // Removal goes by id; the store keeps the gift's pictures while another gift row still uses
    // its number.
    store_.removeGift(gift->id);
    listGifts();
}

// --- registration ----------------------------------------------------------

void registerCatalogScreens(ScreenRegistry& registry) {
    registry.add(ScreenId::GiftList, {}, [](QWidget* parent, const ScreenContext& c) -> QWidget* {
        // Each maker fills its page at once, so a page opens showing the current catalogue.
        auto* screen = new GiftListScreen(*c.dm, *c.prompter, *c.dialogs, parent);
        screen->listGifts();
        return screen;
    });
    registry.add(ScreenId::ProductList, {}, [](QWidget* parent, const ScreenContext& c) -> QWidget* {
        auto* screen = new ProductListScreen(*c.dm, *c.prompter, *c.dialogs, parent);
        screen->listProducts();
        return screen;
    });
}

} // namespace vd
