#pragma once

#include "sales/catalog_store.h"

#include <QDialog>
#include <QImage>

class QLabel;
class QLineEdit;
class QPlainTextEdit;

namespace vd {

class AmountEdit;
class Database;
class Prompter;

// The form modes of the two catalogue dialogs (`whatdo`).
enum class CatalogMode { Adding = 1, Editing = 2 };

// The product dialog "新增产品或服务" (`Tmyaddproduce`): adds products one
// after another, or changes the one loaded with load(). It stays open after a
// save until the operator closes it.
class ProductDialog : public QDialog {
    Q_OBJECT
public:
    ProductDialog(Database& dm, Prompter& prompter, QWidget* parent = nullptr);

    // Empty fields, the code field enabled, adding ("新增").
    void startAdding();
    // Loads the product with this code for changing; false, after telling the
    // operator, when there is none (the caller then does not show the dialog).
    bool load(const QString& code);
    // "保存当前信息".
    void save();

    CatalogMode mode() const { return mode_; }

private:
    ProductInput input() const;

    Prompter& prompter_;
    CatalogStore store_;
    CatalogMode mode_ = CatalogMode::Adding;

    QLineEdit* code_ = nullptr;
    QLineEdit* name_ = nullptr;
    AmountEdit* price_ = nullptr;
    QPlainTextEdit* remark_ = nullptr;
};

// The gift dialog "新增礼品" (`Tmyaddliping`): adds a gift or changes the one
// loaded with load(), with its picture. It closes itself after a save.
class GiftDialog : public QDialog {
    Q_OBJECT
public:
    GiftDialog(Database& dm, Prompter& prompter, QWidget* parent = nullptr);

    // Empty fields and picture, the number field enabled, adding ("新增礼品").
    void startAdding();
    // Loads the gift with this number and shows its picture; false, after
    // telling the operator, when there is none.
    bool load(const QString& sid);
    // "截入礼品图片": the picture box is cleared, then a picture file is offered.
    void choosePicture();
    // "保存当前信息".
    void save();

    CatalogMode mode() const { return mode_; }
    // The picture shown; null when the box is empty.
    const QImage& picture() const { return image_; }

    // The file dialog filter of "截入礼品图片".
    static QString pictureFileFilter();

private:
    GiftInput input() const;
    // The picture chosen in this dialog as `spic` keeps it; nothing when none was chosen.
    std::optional<GiftPicture> chosenPicture() const;
    void showPicture(const QImage& image);

    Prompter& prompter_;
    CatalogStore store_;
    CatalogMode mode_ = CatalogMode::Adding;
    QImage image_;
    QByteArray fileBytes_; // the chosen file as read, kept when it already has the stored format

    QLineEdit* number_ = nullptr;
    QLineEdit* name_ = nullptr;
    AmountEdit* points_ = nullptr;
    AmountEdit* redeemed_ = nullptr;
    AmountEdit* inStock_ = nullptr;
    AmountEdit* total_ = nullptr;
    QPlainTextEdit* remark_ = nullptr;
    QLabel* pictureBox_ = nullptr;
    QLineEdit* extension_ = nullptr;
};

// A gift picture's image; a null image when the bytes are not one.
QImage giftImage(const GiftPicture& picture);

} // namespace vd
