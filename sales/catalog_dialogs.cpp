/*
 * Builds the two catalogue editing dialogs, one for products and one for gifts, on top of
 * CatalogStore. Each dialog holds a mode: startAdding empties the form and selects adding, load
 * fills it from the store and selects editing, and save passes the typed fields to the store's add
 * or change call chosen by that mode, then reports the store's outcome through the prompter. The
 * gift dialog also carries a picture: choosePicture reads a file into fileBytes_ and image_, and
 * chosenPicture turns them into the bytes handed to the store when saving. Number fields take
 * whole numbers only, through WholeNumberEdit.
 */
#include "sales/catalog_dialogs.h"

#include "ui/action_guard.h"
#include "ui/amount_edit.h"
#include "ui/widgets.h"
#include "util/prompter.h"
#include "util/values.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace vd {

namespace {

// A number field that takes whole numbers only and shows them with a fixed
// number of decimals ("12.0"); a value loaded with a fraction (showStored) is
// saved with it unless the operator changes it.
class WholeNumberEdit final : public AmountEdit {
public:
    WholeNumberEdit(int decimals, QWidget* parent) : AmountEdit(decimals, parent) {}

    // Checks the text's shape before AmountEdit's own rules, so "1,200.00" or "(12.0)" go on to
    // AmountEdit, while "12.05" or "12.5" are refused at once as Invalid and the keystroke does
    // not land.
    QValidator::State validate(QString& text, int& pos) const override {
        // The shown decimals are zeros; any other digit after the point is refused.
        static const QRegularExpression shape(QStringLiteral("^\\s*\\(?\\s*-?[0-9,]*(\\.0*)?\\s*\\)?\\s*$"));
        if (!shape.match(text).hasMatch())
            return QValidator::Invalid;
        return AmountEdit::validate(text, pos);
    }
};

// The decimals only set how many zeros are shown: the product price uses 1 ("12.0"), the gift
// counts use 2 ("12.00").
AmountEdit* wholeNumberField(QWidget* parent, const QString& name, int decimals) {
    auto* field = new WholeNumberEdit(decimals, parent);
    field->setObjectName(name);
    field->setMinimumWidth(140);
    return field;
}

QLineEdit* textField(QWidget* parent, const QString& name) {
    auto* field = new QLineEdit(parent);
    field->setObjectName(name);
    // Caps typed or pasted text at kLongestFieldText characters.
    field->setMaxLength(kLongestFieldText);
    field->setMinimumWidth(220);
    return field;
}

QPlainTextEdit* remarkField(QWidget* parent) {
    auto* field = new QPlainTextEdit(parent);
    field->setObjectName(QStringLiteral("Memo1"));
    // Tab moves on to the next field instead of typing a tab into the remark.
    field->setTabChangesFocus(true);
    field->setFixedHeight(72);
    return field;
}

QToolButton* addTool(QToolBar* bar, const QString& name, const QString& caption) {
    QToolButton* button = toolButton(name, caption, bar);
    bar->addWidget(button);
    return button;
}

// A saved outcome is shown as information, a refusal as a warning; both carry the store's own
// message.
void tell(Prompter& prompter, const CatalogStore::Outcome& outcome) {
    if (outcome.saved)
        prompter.info(outcome.message);
    else
        prompter.warn(outcome.message);
}

} // namespace

// The format is taken from the bytes alone; the stored extension is not consulted, and bytes that
// are no image give a null QImage.
QImage giftImage(const GiftPicture& picture) {
    return QImage::fromData(picture.bytes);
}

// --- ProductDialog ---------------------------------------------------------

ProductDialog::ProductDialog(Database& dm, Prompter& prompter, QWidget* parent)
    : QDialog(parent), prompter_(prompter), store_(dm) {
    setObjectName(QStringLiteral("Tmyaddproduce"));
    setWindowTitle(QStringLiteral("新增产品或服务"));

    auto* bar = new QToolBar(this);
    QToolButton* newButton = addTool(bar, QStringLiteral("ToolButton1"), QStringLiteral("新增"));
    QToolButton* saveButton = addTool(bar, QStringLiteral("ToolButton2"), QStringLiteral("保存当前信息"));
    connect(newButton, &QToolButton::clicked, this, actionSlot(prompter_, this, &ProductDialog::startAdding));
    connect(saveButton, &QToolButton::clicked, this, actionSlot(prompter_, this, &ProductDialog::save));

    code_ = textField(this, QStringLiteral("Edit1"));
    name_ = textField(this, QStringLiteral("Edit2"));
    price_ = wholeNumberField(this, QStringLiteral("re1"), 1);
    remark_ = remarkField(this);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("产品编码："), code_);
    form->addRow(QStringLiteral("产品名称:"), name_);
    form->addRow(QStringLiteral("价格："), price_);
    form->addRow(QStringLiteral("备注："), remark_);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(bar);
    layout->addLayout(form);
    // Fixes the dialog to its layout's size hint, so it cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void ProductDialog::startAdding() {
    code_->clear();
    name_->clear();
    price_->setAmount(0);
    remark_->clear();
    code_->setEnabled(true);
    mode_ = CatalogMode::Adding;
    setWindowTitle(QStringLiteral("新增产品信息"));
    code_->setFocus();
}

bool ProductDialog::load(const QString& code) {
    const auto product = store_.product(code);
    if (!product) {
        prompter_.warn(QStringLiteral("数据库中无法找到该记录"));
        return false;
    }
    code_->setText(product->bm);
    name_->setText(product->pname);
    // A product without a price shows 0; showStored keeps a stored fraction unless the operator
    // edits the field.
    price_->showStored(product->price.value_or(0));
    remark_->setPlainText(product->dem);
    // The code stays locked while editing because changeProduct finds the row to change by this
    // code: a changed code would be refused as missing or would land on another product's row.
    code_->setEnabled(false);
    mode_ = CatalogMode::Editing;
    return true;
}

ProductInput ProductDialog::input() const {
    return {code_->text(), name_->text(), price_->storedAmount(), remark_->toPlainText()};
}

void ProductDialog::save() {
    const ProductInput typed = input();
    // The dialog stays open and keeps its mode after either outcome; after an add the same code is
    // still in the field, so a second save is refused as a duplicate until the code changes or
    // startAdding empties the form.
    tell(prompter_, mode_ == CatalogMode::Adding ? store_.addProduct(typed) : store_.changeProduct(typed));
}

// --- GiftDialog ------------------------------------------------------------

GiftDialog::GiftDialog(Database& dm, Prompter& prompter, QWidget* parent)
    : QDialog(parent), prompter_(prompter), store_(dm) {
    setObjectName(QStringLiteral("Tmyaddliping"));
    setWindowTitle(QStringLiteral("新增礼品"));

    auto* bar = new QToolBar(this);
    QToolButton* newButton = addTool(bar, QStringLiteral("ToolButton1"), QStringLiteral("新增礼品"));
    QToolButton* pictureButton = addTool(bar, QStringLiteral("ToolButton3"), QStringLiteral("截入礼品图片"));
    QToolButton* saveButton = addTool(bar, QStringLiteral("ToolButton2"), QStringLiteral("保存当前信息"));
    connect(newButton, &QToolButton::clicked, this, actionSlot(prompter_, this, &GiftDialog::startAdding));
    connect(pictureButton, &QToolButton::clicked, this,
            actionSlot(prompter_, this, &GiftDialog::choosePicture));
    connect(saveButton, &QToolButton::clicked, this, actionSlot(prompter_, this, &GiftDialog::save));

    number_ = textField(this, QStringLiteral("Edit1"));
    name_ = textField(this, QStringLiteral("Edit2"));
    points_ = wholeNumberField(this, QStringLiteral("re1"), 2);
    redeemed_ = wholeNumberField(this, QStringLiteral("re2"), 2);
    inStock_ = wholeNumberField(this, QStringLiteral("re3"), 2);
    total_ = wholeNumberField(this, QStringLiteral("re4"), 2);
    remark_ = remarkField(this);

    pictureBox_ = new QLabel(this);
    pictureBox_->setObjectName(QStringLiteral("Image1"));
    pictureBox_->setFixedSize(200, 150);
    pictureBox_->setFrameShape(QFrame::StyledPanel);
    pictureBox_->setAlignment(Qt::AlignCenter);
    // The chosen picture is stretched to the 200 by 150 box, without keeping its proportions.
    pictureBox_->setScaledContents(true);
    extension_ = new QLineEdit(this);
    extension_->setObjectName(QStringLiteral("Edit3"));
    // Read-only: it shows the suffix of the file picked in choosePicture, which chosenPicture then
    // uses to pick the stored format.
    extension_->setReadOnly(true);
    extension_->setFixedWidth(56);
    auto* pictureRow = new QHBoxLayout;
    pictureRow->addWidget(pictureBox_);
    pictureRow->addWidget(extension_, 0, Qt::AlignBottom);
    pictureRow->addStretch();

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("礼品编号："), number_);
    form->addRow(QStringLiteral("礼品名称:"), name_);
    form->addRow(QStringLiteral("所需积分:"), points_);
    form->addRow(QStringLiteral("已兑换："), redeemed_);
    form->addRow(QStringLiteral("剩余数量："), inStock_);
    form->addRow(QStringLiteral("总数量："), total_);
    form->addRow(QStringLiteral("备注："), remark_);
    form->addRow(QStringLiteral("礼品图片："), pictureRow);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(bar);
    layout->addLayout(form);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

QString GiftDialog::pictureFileFilter() {
    return QStringLiteral("All (*.jpg *.jpeg *.bmp);;JPEG Image File (*.jpg);;JPEG Image File (*.jpeg);;"
                          "Bitmaps (*.bmp)");
}

void GiftDialog::showPicture(const QImage& image) {
    // image_ backs both picture() and chosenPicture, so a null image here means no picture will be
    // stored.
    image_ = image;
    if (image.isNull())
        pictureBox_->clear();
    else
        pictureBox_->setPixmap(QPixmap::fromImage(image));
}

void GiftDialog::startAdding() {
    number_->clear();
    name_->clear();
    for (AmountEdit* field : {points_, redeemed_, inStock_, total_})
        field->setAmount(0);
    remark_->clear();
    extension_->clear();
    // With the extension and file bytes both emptied, a save without choosing a picture passes no
    // picture to addGift.
    fileBytes_.clear();
    showPicture({});
    number_->setEnabled(true);
    mode_ = CatalogMode::Adding;
    setWindowTitle(QStringLiteral("新增礼品信息"));
    number_->setFocus();
}

bool GiftDialog::load(const QString& sid) {
    const auto gift = store_.gift(sid);
    if (!gift) {
        prompter_.warn(QStringLiteral("数据库中无法找到该记录"));
        return false;
    }
    number_->setText(gift->sid);
    name_->setText(gift->name);
    points_->showStored(gift->jifen.value_or(0));
    redeemed_->showStored(gift->outhave.value_or(0));
    inStock_->showStored(gift->nowhave.value_or(0));
    total_->showStored(gift->tnum.value_or(0));
    remark_->setPlainText(gift->dem);
    // The loaded picture is only shown: with the extension empty, chosenPicture yields nothing, so
    // saving without choosing a new file leaves the stored picture as it was.
    extension_->clear();
    fileBytes_.clear();
    number_->setEnabled(false);
    mode_ = CatalogMode::Editing;
    // A picture that cannot be read leaves the box empty, without a message.
    QImage image;
    // Exceptions from reading the picture table are caught here, logged, and load still returns
    // true with the gift's fields filled in.
    try {
        if (const auto picture = store_.giftPicture(gift->sid))
            image = giftImage(*picture);
    } catch (const std::exception& error) {
        qWarning("Picture of a gift not read: %s", error.what());
    }
    showPicture(image);
    return true;
}

void GiftDialog::choosePicture() {
    // Clearing first means a cancelled file dialog or an unreadable file leaves nothing to store,
    // even though the extension field may still show an earlier suffix.
    showPicture({});
    fileBytes_.clear();
    const QString path = prompter_.openFile(QStringLiteral("截入礼品图片"), QString(), pictureFileFilter());
    if (path.isEmpty())
        return;
    // For "Gift.JPG" the suffix becomes "jpg" and the field shows ".jpg"; a file without a suffix
    // leaves the field empty, which later keeps chosenPicture from storing anything.
    const QString suffix = trimmed(QFileInfo(path).suffix().toLower());
    extension_->setText(suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    fileBytes_ = file.readAll();
    // Bytes that are no image give a null picture here, which keeps chosenPicture from storing
    // them.
    showPicture(QImage::fromData(fileBytes_));
}

std::optional<GiftPicture> GiftDialog::chosenPicture() const {
    const QString ext = trimmed(extension_->text());
    if (image_.isNull() || ext.isEmpty())
        return std::nullopt;
    // Only ".bmp" is stored as a bitmap; every other extension, ".jpg", ".jpeg" or any other
    // suffix picked in the file dialog, stores JPEG bytes.
    const bool bitmap = ext == QLatin1String(".bmp");
    const QByteArray format = bitmap ? QByteArrayLiteral("bmp") : QByteArrayLiteral("jpeg");
    // The file itself when it already holds that format, else the picture encoded in it.
    QBuffer source;
    source.setData(fileBytes_);
    // Example: a ".jpg" file whose bytes QImageReader reports as "jpeg" is stored byte for byte; a
    // ".bmp" file that really holds JPEG data is re-encoded as a bitmap from image_.
    const QByteArray found = QImageReader(&source).format();
    if (found == format || (!bitmap && found == "jpg"))
        return GiftPicture{fileBytes_, ext};
    QByteArray bytes;
    QBuffer out(&bytes);
    out.open(QIODevice::WriteOnly);
    // When encoding fails no picture is passed, so the save goes on without changing the stored
    // picture.
    if (!image_.save(&out, format.constData()))
        return std::nullopt;
    return GiftPicture{bytes, ext};
}

GiftInput GiftDialog::input() const {
    return {
        number_->text(),          name_->text(),          points_->storedAmount(), redeemed_->storedAmount(),
        inStock_->storedAmount(), total_->storedAmount(), remark_->toPlainText()};
}

void GiftDialog::save() {
    const GiftInput typed = input();
    const CatalogStore::Outcome outcome = mode_ == CatalogMode::Adding
                                              ? store_.addGift(typed, chosenPicture())
                                              : store_.changeGift(typed, chosenPicture());
    tell(prompter_, outcome);
    // Unlike the product dialog, a successful save closes this dialog; a refusal keeps it open
    // with the typed values for correction.
    if (outcome.saved)
        accept();
}

} // namespace vd
