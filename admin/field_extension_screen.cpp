/*
 * Dialog over FieldExtension for the member table. The upper grid lists the user columns beside an
 * attribute editor; the lower grid lists dictionary rows beside a form for adding one. Reordering
 * only swaps texts in the grid, and nothing is written until saveOrder sends the grid's order and
 * closes the dialog. After each successful change the affected grid is reloaded from the database.
 * The constructor loads no data; prepare() resets the forms and fills both grids.
 */
#include "admin/field_extension_screen.h"

#include "ui/action_guard.h"
#include "ui/widgets.h"
#include "util/prompter.h"
#include "util/values.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStatusBar>
#include <QTableWidget>
#include <QVBoxLayout>

namespace vd {
namespace {

// The only table offered in the chooser, and the name used in the import confirmation.
const QString kTableText = QStringLiteral("会员信息主表");

// Read-only grid with single-row selection and no row header; column 0 holds a position number, so
// it is kept narrow.
QTableWidget* grid(const QString& name, const QStringList& headings, QWidget* parent) {
    auto* table = new QTableWidget(0, int(headings.size()), parent);
    table->setObjectName(name);
    table->setHorizontalHeaderLabels(headings);
    table->verticalHeader()->hide();
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->horizontalHeader()->setStretchLastSection(true);
    table->setColumnWidth(0, 40);
    return table;
}

QLineEdit* edit(const QString& name, QWidget* parent) {
    auto* line = new QLineEdit(parent);
    line->setObjectName(name);
    return line;
}

// Display name for a dictionary type letter in either case; an unknown letter gives empty text,
// and that text is what changeAttributes later receives as typeText.
QString typeName(const QString& type) {
    const QString t = type.toUpper();
    if (t == QLatin1String("C"))
        return QStringLiteral("字符型");
    if (t == QLatin1String("D"))
        return QStringLiteral("日期型");
    if (t == QLatin1String("M"))
        return QStringLiteral("备注型");
    if (t == QLatin1String("N"))
        return QStringLiteral("数值型");
    return {};
}

} // namespace

// Builds the widgets and connects the signals only; both grids stay empty until prepare(). The
// dialog stays on top of other windows.
FieldExtensionScreen::FieldExtensionScreen(Database& dm, Prompter& prompter, QWidget* parent)
    : QDialog(parent), prompter_(prompter), fields_(dm) {
    setObjectName(QStringLiteral("Tsetbase"));
    setWindowTitle(QStringLiteral("相关基本信息设置"));
    setWindowFlag(Qt::WindowStaysOnTopHint);

    auto* top = new QGroupBox(this);
    auto* tableList = new QComboBox(top);
    tableList->setObjectName(QStringLiteral("fc1"));
    tableList->addItem(kTableText);
    auto* topLayout = new QHBoxLayout(top);
    topLayout->addWidget(new QLabel(QStringLiteral("请选择基本信息表："), top));
    topLayout->addWidget(tableList);
    auto* instructions = new QLabel(
        QStringLiteral(
            "请选择左侧表格中的相应字段可进行如下的一些调整：（１）按上下按钮可调整字段的顺序，调整\n"
            "后按确定按钮进行保存。（２）修改字段相应的中文名称及长度等，修改好后按保存按钮进行保存\n"
            "后退出"),
        top);
    instructions->setStyleSheet(QStringLiteral("color: blue"));
    topLayout->addWidget(instructions, 1);

    columns_ = grid(QStringLiteral("ag1"),
                    {QStringLiteral("序号"), QStringLiteral("英文名"), QStringLiteral("中文名")}, this);
    auto* upButton = pushButton(QStringLiteral("upButton"), QStringLiteral("移上"), this);
    auto* downButton = pushButton(QStringLiteral("downButton"), QStringLiteral("移下"), this);
    auto* dropButton = pushButton(QStringLiteral("dropButton"), QStringLiteral("删除"), this);
    auto* saveOrderButton = pushButton(QStringLiteral("saveOrderButton"), QStringLiteral("保存设定"), this);
    auto* columnButtons = new QVBoxLayout;
    columnButtons->addWidget(upButton);
    columnButtons->addWidget(downButton);
    columnButtons->addWidget(dropButton);
    columnButtons->addStretch();
    auto* columnArea = new QGridLayout;
    columnArea->addWidget(columns_, 0, 0);
    columnArea->addLayout(columnButtons, 0, 1);
    columnArea->addWidget(saveOrderButton, 1, 0, Qt::AlignRight);

    auto* attributes = new QGroupBox(QStringLiteral("字段属性："), this);
    columnName_ = edit(QStringLiteral("fe1"), attributes);
    columnName_->setReadOnly(true);
    columnCaption_ = edit(QStringLiteral("fe2"), attributes);
    columnLength_ = new QSpinBox(attributes);
    columnLength_->setObjectName(QStringLiteral("UpDown1"));
    // The upper bound matches addField's text limit; a number length above 18 is refused later by
    // changeAttributes.
    columnLength_->setRange(0, 250);
    // Changed with the arrows only.
    columnLength_->findChild<QLineEdit*>()->setReadOnly(true);
    columnType_ = new QLabel(attributes);
    columnType_->setObjectName(QStringLiteral("Label13"));
    columnType_->setStyleSheet(QStringLiteral("color: green"));
    auto* changeButton =
        pushButton(QStringLiteral("changeButton"), QStringLiteral("属性修改确认"), attributes);
    auto* attributeLayout = new QGridLayout(attributes);
    attributeLayout->addWidget(new QLabel(QStringLiteral("英文名："), attributes), 0, 0);
    attributeLayout->addWidget(columnName_, 0, 1);
    attributeLayout->addWidget(new QLabel(QStringLiteral("中文名："), attributes), 1, 0);
    attributeLayout->addWidget(columnCaption_, 1, 1);
    attributeLayout->addWidget(new QLabel(QStringLiteral("长　度："), attributes), 2, 0);
    attributeLayout->addWidget(columnLength_, 2, 1);
    attributeLayout->addWidget(new QLabel(QStringLiteral("类　型："), attributes), 3, 0);
    attributeLayout->addWidget(columnType_, 3, 1);
    attributeLayout->addWidget(changeButton, 4, 1, Qt::AlignRight);

    dictionary_ = grid(QStringLiteral("ag2"),
                       {QStringLiteral("序号"), QStringLiteral("英文名称"), QStringLiteral("中文名称"),
                        QStringLiteral("类型"), QStringLiteral("长度"), QStringLiteral("小数位数"),
                        QStringLiteral("最大长度")},
                       this);
    // Fixed widths for the seven dictionary columns. The last column does not stretch, and the
    // minimum width keeps all seven in view.
    const int widths[] = {40, 80, 90, 40, 40, 60, 60};
    for (int column = 0; column < 7; ++column)
        dictionary_->setColumnWidth(column, widths[column]);
    dictionary_->horizontalHeader()->setStretchLastSection(false);
    dictionary_->setMinimumWidth(430);

    auto* adding = new QGroupBox(QStringLiteral("新增字段"), this);
    newName_ = edit(QStringLiteral("Edit1"), adding);
    newCaption_ = edit(QStringLiteral("Edit2"), adding);
    newType_ = new QComboBox(adding);
    newType_->setObjectName(QStringLiteral("fc2"));
    // The item order matches FieldExtension::Type values 0, 1 and 2, so addField converts the
    // index directly; index -1 (nothing chosen) becomes Type::None.
    newType_->addItems({QStringLiteral("字符型"), QStringLiteral("数值型"), QStringLiteral("日期型")});
    newLength_ = edit(QStringLiteral("Edit3"), adding);
    newDecimals_ = edit(QStringLiteral("Edit4"), adding);
    newLengthLabel_ = new QLabel(QStringLiteral("长度："), adding);
    newDecimalsLabel_ = new QLabel(QStringLiteral("小数位数："), adding);
    auto* addButton = pushButton(QStringLiteral("addButton"), QStringLiteral("确定新增"), adding);
    auto* addLayout = new QGridLayout(adding);
    addLayout->addWidget(new QLabel(QStringLiteral("英文名："), adding), 0, 0);
    addLayout->addWidget(newName_, 0, 1);
    addLayout->addWidget(new QLabel(QStringLiteral("中文名："), adding), 1, 0);
    addLayout->addWidget(newCaption_, 1, 1);
    addLayout->addWidget(new QLabel(QStringLiteral("类型："), adding), 2, 0);
    addLayout->addWidget(newType_, 2, 1);
    addLayout->addWidget(newLengthLabel_, 3, 0);
    addLayout->addWidget(newLength_, 3, 1);
    addLayout->addWidget(newDecimalsLabel_, 4, 0);
    addLayout->addWidget(newDecimals_, 4, 1);
    addLayout->addWidget(addButton, 5, 1, Qt::AlignRight);

    auto* hint = new QPlainTextEdit(this);
    hint->setObjectName(QStringLiteral("hint"));
    hint->setReadOnly(true);
    hint->setPlainText(QStringLiteral("当在可供增加字段列表中没有发\n现需要的字段名时您可以直接新\n增一个\n"
                                      "注意：新增字段时英文名只能以\nＵ开头"));
    hint->setMaximumWidth(220);

    status_ = new QStatusBar(this);
    status_->setSizeGripEnabled(false);
    status_->addWidget(new QLabel(QStringLiteral("当前操作:"), status_));

    auto* upper = new QHBoxLayout;
    upper->addLayout(columnArea, 1);
    upper->addWidget(attributes);
    auto* lower = new QHBoxLayout;
    auto* dictionaryArea = new QVBoxLayout;
    dictionaryArea->addWidget(
        new QLabel(QStringLiteral("可供增加字段列表：(双击选中行，既可将字段加入到基本信息表中）"), this));
    dictionaryArea->addWidget(dictionary_);
    lower->addLayout(dictionaryArea, 1);
    lower->addWidget(adding);
    lower->addWidget(hint);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(top);
    layout->addLayout(upper, 1);
    layout->addLayout(lower, 1);
    layout->addWidget(status_);
    resize(1000, 640);

    // Row handlers and buttons run through runAction or actionSlot with the prompter; the type
    // combo calls chooseType directly, which only shows, hides, enables or disables widgets.
    connect(columns_, &QTableWidget::cellClicked, this,
            [this](int row) { runAction(prompter_, [this, row] { selectColumn(row); }); });
    connect(dictionary_, &QTableWidget::cellDoubleClicked, this,
            [this](int row) { runAction(prompter_, [this, row] { importField(row); }); });
    connect(newType_, &QComboBox::currentIndexChanged, this, [this](int index) { chooseType(index); });
    connect(upButton, &QPushButton::clicked, this,
            actionSlot(prompter_, this, &FieldExtensionScreen::moveUp));
    connect(downButton, &QPushButton::clicked, this,
            actionSlot(prompter_, this, &FieldExtensionScreen::moveDown));
    connect(dropButton, &QPushButton::clicked, this,
            actionSlot(prompter_, this, &FieldExtensionScreen::dropColumn));
    connect(saveOrderButton, &QPushButton::clicked, this,
            actionSlot(prompter_, this, &FieldExtensionScreen::saveOrder));
    connect(changeButton, &QPushButton::clicked, this,
            actionSlot(prompter_, this, &FieldExtensionScreen::changeAttributes));
    connect(addButton, &QPushButton::clicked, this,
            actionSlot(prompter_, this, &FieldExtensionScreen::addField));
}

// Types "u" so a new name starts with the required letter. Clearing the type choice, when it
// changes the index, calls chooseType(-1), which hides length and decimals. It then loads the user
// dictionary rows and the columns.
void FieldExtensionScreen::prepare() {
    columnName_->clear();
    columnCaption_->clear();
    columnType_->clear();
    newName_->setText(QStringLiteral("u"));
    newCaption_->clear();
    newLength_->clear();
    newDecimals_->clear();
    newType_->setCurrentIndex(-1);
    loadLists();
}

// Returns empty text for a cell that has no item, including a row or column out of range.
QString FieldExtensionScreen::cell(const QTableWidget& table, int row, int column) const {
    const QTableWidgetItem* item = table.item(row, column);
    return item ? item->text() : QString();
}

// everyRow lists every dictionary row (used after changeAttributes); otherwise only the U rows are
// listed. Column 0 numbers rows by position, not by id. The column grid is always reloaded too.
void FieldExtensionScreen::loadLists(bool everyRow) {
    const std::vector<DictionaryField> fields = everyRow ? fields_.dictionary() : fields_.userDictionary();
    dictionary_->setRowCount(int(fields.size()));
    for (int row = 0; row < int(fields.size()); ++row) {
        const DictionaryField& f = fields[std::size_t(row)];
        const QStringList cells{QString::number(row + 1), f.name, f.cname, f.type, f.len, f.dec, f.mlen};
        for (int column = 0; column < cells.size(); ++column)
            dictionary_->setItem(row, column, new QTableWidgetItem(cells[column]));
    }
    loadColumns();
}

// Rebuilds the upper grid from the table, so any reorder not yet saved is lost.
void FieldExtensionScreen::loadColumns() {
    const std::vector<ExtensionColumn> columns = fields_.userColumns();
    columns_->setRowCount(int(columns.size()));
    for (int row = 0; row < int(columns.size()); ++row) {
        columns_->setItem(row, 0, new QTableWidgetItem(QString::number(row + 1)));
        columns_->setItem(row, 1, new QTableWidgetItem(columns[std::size_t(row)].name));
        columns_->setItem(row, 2, new QTableWidgetItem(columns[std::size_t(row)].cname));
    }
}

// Fills the attribute editor from the clicked row. Type and length come from the first lower-grid
// row that names the same column, so they depend on which rows that grid shows. With no such row
// the type label stays empty, and the length keeps its previous value and enabled state.
void FieldExtensionScreen::selectColumn(int row) {
    const QString name = trimmed(cell(*columns_, row, 1));
    if (name.isEmpty())
        return;
    columns_->setCurrentCell(row, 1);
    columnName_->setText(name);
    columnCaption_->setText(cell(*columns_, row, 2));
    columnType_->clear();
    for (int r = 0; r < dictionary_->rowCount(); ++r) {
        if (!FieldExtension::sameColumn(cell(*dictionary_, r, 1), name))
            continue;
        const QString type = trimmed(cell(*dictionary_, r, 3));
        // Date fields have no length, so the spin box is disabled and keeps its old value.
        columnLength_->setEnabled(type.toUpper() != QLatin1String("D"));
        if (columnLength_->isEnabled())
            columnLength_->setValue(cell(*dictionary_, r, 4).toInt());
        columnType_->setText(typeName(type));
        break;
    }
}

// Swaps only the name and caption texts, so column 0 keeps position numbers; the selection follows
// the moved row to b.
void FieldExtensionScreen::swapRows(int a, int b) {
    for (int column = 1; column <= 2; ++column) {
        const QString first = cell(*columns_, a, column);
        columns_->item(a, column)->setText(cell(*columns_, b, column));
        columns_->item(b, column)->setText(first);
    }
    columns_->setCurrentCell(b, 1);
}

// Does nothing at the top row or when no row is selected (-1).
void FieldExtensionScreen::moveUp() {
    const int row = columns_->currentRow();
    if (row > 0)
        swapRows(row, row - 1);
}

// Does nothing at the last row or when no row is selected.
void FieldExtensionScreen::moveDown() {
    const int row = columns_->currentRow();
    if (row >= 0 && row + 1 < columns_->rowCount())
        swapRows(row, row + 1);
}

// The confirmation names the column and its caption, since the column's data cannot be restored.
// After a successful drop only the column grid reloads; the dictionary row remains.
void FieldExtensionScreen::dropColumn() {
    const int row = columns_->currentRow();
    const QString name = row < 0 ? QString() : trimmed(cell(*columns_, row, 1));
    if (name.isEmpty()) {
        prompter_.info(QStringLiteral("尚未选择任何要删除的字段"));
        return;
    }
    if (!prompter_.confirm(QStringLiteral("删除确认"),
                           QStringLiteral("确认要删除 ") + name + QLatin1Char(' ') + cell(*columns_, row, 2) +
                               QStringLiteral(" 这一字段吗，如果删除该字段的信息是无法进行恢复的")))
        return;
    const auto out = fields_.dropColumn(name);
    prompter_.info(out.message);
    if (out.ok)
        loadColumns();
}

// Sends the grid's names in their shown order, and shows the message and closes whether or not
// anything changed. A DbError from a changed column set leaves saveOrder before the message, so
// the dialog stays open.
void FieldExtensionScreen::saveOrder() {
    QStringList order;
    for (int row = 0; row < columns_->rowCount(); ++row)
        order << cell(*columns_, row, 1);
    fields_.saveOrder(order);
    prompter_.info(QStringLiteral("保存完毕"));
    accept();
}

// Sends the editor's name, caption, spin value and type label; after a success the lower grid
// lists every dictionary row.
void FieldExtensionScreen::changeAttributes() {
    if (columns_->rowCount() == 0) {
        prompter_.info(QStringLiteral("没有任何可修改的内容哦"));
        return;
    }
    const auto out = fields_.changeAttributes(columnName_->text(), columnCaption_->text(),
                                              columnLength_->value(), columnType_->text());
    prompter_.info(out.message);
    // The dictionary list then shows every row of the dictionary.
    if (out.ok)
        loadLists(true);
}

// Double-click handler: after confirmation it imports the row's name. importField's message is
// shown either way, and only the column grid reloads on success.
void FieldExtensionScreen::importField(int row) {
    const QString name = trimmed(cell(*dictionary_, row, 1));
    if (name.isEmpty())
        return;
    const QString caption = cell(*dictionary_, row, 2);
    if (!prompter_.confirm(QStringLiteral("字段导入确认"), QStringLiteral("确定要将 ") + name +
                                                               QLatin1Char(' ') + caption + QLatin1Char(' ') +
                                                               QStringLiteral("这一字段导入") + kTableText +
                                                               QStringLiteral("表中吗?")))
        return;
    const auto out = fields_.importField(name);
    prompter_.info(out.message);
    if (out.ok)
        loadColumns();
}

// Passes the raw texts; FieldExtension trims and validates them. On success both grids reload
// before the message. A duplicate-name refusal, recognised by the "already exists" text in its
// message, puts the focus back on the name.
void FieldExtensionScreen::addField() {
    const auto type = FieldExtension::Type(newType_->currentIndex());
    const auto out = fields_.addField(newName_->text(), newCaption_->text(), type, newLength_->text(),
                                      newDecimals_->text());
    if (out.ok)
        loadLists();
    prompter_.info(out.message);
    if (!out.ok && out.message.contains(QStringLiteral("已经存在")))
        newName_->setFocus();
}

// Index 0 (text) shows only the length, 1 (number) shows length and decimals, and 2 (date) or -1
// hides both.
void FieldExtensionScreen::chooseType(int index) {
    const bool text = index == 0;
    const bool number = index == 1;
    newLengthLabel_->setVisible(text || number);
    newLength_->setVisible(text || number);
    newLength_->setEnabled(text || number);
    newDecimalsLabel_->setVisible(number);
    newDecimals_->setVisible(number);
    newDecimals_->setEnabled(number);
}

} // namespace vd
