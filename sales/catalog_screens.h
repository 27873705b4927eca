#pragma once

#include "sales/catalog_store.h"

#include <QWidget>
#include <vector>

class QLabel;
class QTableWidget;

namespace vd {

class Database;
class DialogService;
class Prompter;
class ScreenRegistry;

// The product and service list "产品/服务设置" (`Tmyproduce`), a page of the
// main window: adds, changes and removes products through the product dialog.
class ProductListScreen : public QWidget {
    Q_OBJECT
public:
    ProductListScreen(Database& dm, Prompter& prompter, DialogService& dialogs, QWidget* parent = nullptr);

    // Lists every product in stored order.
    void listProducts();

    void addProduct();            // "新增产品/服务"
    void changeSelectedProduct(); // "修改选中行信息"
    void removeSelectedProduct(); // "删除选中行"

private:
    // The product on the selected row; nothing when no row is selected.
    const Product* selected() const;

    Database& dm_;
    Prompter& prompter_;
    DialogService& dialogs_;
    CatalogStore store_;
    std::vector<Product> shown_;
    QTableWidget* grid_ = nullptr;
};

// The gift list (`Tmyliping`), a page of the main window: the gifts with their
// stock, the picture of the selected one, and adding, changing and removing
// gifts through the gift dialog.
class GiftListScreen : public QWidget {
    Q_OBJECT
public:
    GiftListScreen(Database& dm, Prompter& prompter, DialogService& dialogs, QWidget* parent = nullptr);

    // Lists every gift in stored order.
    void listGifts();

    void addGift();            // "新增礼品"
    void changeSelectedGift(); // "修改礼品信息"
    void removeSelectedGift(); // "删除礼品"

    // The picture panel shows a picture.
    bool showsPicture() const;

private:
    const Gift* selected() const;
    // A click on a row: only that row ticked, its picture shown.
    void pickRow(int row);
    // Opens the gift dialog on the selected gift; false when there was none to open.
    bool openSelectedGift();
    void showPictureOf(const QString& sid);

    Database& dm_;
    Prompter& prompter_;
    DialogService& dialogs_;
    CatalogStore store_;
    std::vector<Gift> shown_;
    QTableWidget* grid_ = nullptr;
    QLabel* picture_ = nullptr;
};

// Declares the product and gift list pages with their makers.
void registerCatalogScreens(ScreenRegistry& registry);

} // namespace vd
