/*
 * A tool-window dialog that lists members in a numbered grid and returns the card number of the
 * row double-clicked. pickCard drives it: it sets the mode and title, fills the grid with recent
 * orders, places the window and runs it modally. Typing into the search box replaces the rows with
 * searchInitials results for the current mode. A double click stores result_ and accepts; closing
 * rejects, so pickCard returns nothing.
 */
#include "members/member_picker.h"

#include "data/data_module.h"
#include "members/numbered_grid.h"
#include "members/search_text.h"
#include "ui/action_guard.h"
#include "util/prompter.h"
#include "util/values.h"

#include <QCursor>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QTableWidget>
#include <QVBoxLayout>

namespace vd {

MemberPickerDialog::MemberPickerDialog(Database& dm, Prompter& prompter, QWidget* parent)
    : QDialog(parent, Qt::Tool), dm_(dm), prompter_(prompter) {
    auto* group = new QGroupBox(QStringLiteral("请输入要查找会员姓名的拼音首字"), this);
    Edit1 = new QLineEdit(group);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    auto* close = new QPushButton(QStringLiteral("关闭"), group);
    close->setObjectName(QStringLiteral("Button1"));
    close->setAutoDefault(false); // Enter in the search box must not close the picker
    auto* searchRow = new QHBoxLayout(group);
    searchRow->addWidget(Edit1, 1);
    searchRow->addWidget(close);

    ag1 = numberedGrid(this, QStringLiteral("ag1"),
                       {QStringLiteral("序号"), QStringLiteral("会员卡号"), QStringLiteral("会员姓名"),
                        QStringLiteral("会员等级"), QStringLiteral("最近交易时间")});

    auto* status = new QStatusBar(this);
    status->setObjectName(QStringLiteral("StatusBar1"));
    status->setSizeGripEnabled(false);
    status->addWidget(new QLabel(QStringLiteral("说明："), status));
    status->addWidget(
        new QLabel(QStringLiteral("本处仅例出最近10名消费的会员记录，查找具体会员请搜索"), status), 1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 0);
    layout->addWidget(group);
    layout->addWidget(ag1, 1);
    layout->addWidget(status);
    resize(518, 276);

    connect(Edit1, &QLineEdit::textChanged, this, &MemberPickerDialog::Edit1Change);
    connect(ag1, &QTableWidget::cellDoubleClicked, this,
            [this](int row, int) { runAction(prompter_, [&] { ag1DblClickCell(row); }); });
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    // Sets the title from the starting value of whatdo; pickCard later sets the mode it needs.
    sethead(whatdo);
}

void MemberPickerDialog::sethead(int mode) {
    whatdo = mode;
    setWindowTitle(mode == FindMember ? QStringLiteral("会员查找") : QStringLiteral("最近交易会员"));
}

void MemberPickerDialog::listdate() {
    runAction(prompter_, [this] { showLines(recentOrders(dm_)); });
}

void MemberPickerDialog::Edit1Change(const QString& text) {
    // An empty search box keeps the last results.
    if (trimmed(text).isEmpty())
        return;
    // Text that unsearchableText rejects shows the reason and leaves the grid as it was.
    if (const auto fault = unsearchableText(text)) {
        prompter_.info(*fault);
        return;
    }
    runAction(prompter_, [&] { showLines(searchInitials(dm_, whatdo, text)); });
}

void MemberPickerDialog::showLines(const std::vector<PickerRow>& lines) {
    std::vector<QStringList> cells;
    cells.reserve(lines.size());
    for (const PickerRow& line : lines)
        cells.push_back({line.card, line.name, line.level, line.time});
    showNumbered(*ag1, cells);
}

void MemberPickerDialog::ag1DblClickCell(int row) {
    // Column 1 is the card number, column 0 being the row number; a row without a card is ignored
    // and the dialog stays open.
    const QTableWidgetItem* cell = ag1->item(row, 1);
    const QString card = cell ? trimmed(cell->text()) : QString();
    if (card.isEmpty())
        return;
    result_ = card;
    accept();
}

void MemberPickerDialog::placeAtCursor() {
    const QPoint pointer = QCursor::pos();
    // The frame starts 5 pixels right of the pointer and is clamped to the screen's available
    // area: at x 1900 with the area ending at 1919, a 518-wide frame would end at 2422, so it
    // moves to end at 1919 and begins at 1402. The left check comes last, so a frame wider than
    // the screen keeps its left edge on screen.
    QRect frame(pointer + QPoint(5, 0), frameGeometry().size());
    if (const QScreen* screen = QGuiApplication::screenAt(pointer)) {
        // Near the right or bottom edge the picker moves in so that it is whole.
        const QRect area = screen->availableGeometry();
        if (frame.right() > area.right())
            frame.moveRight(area.right());
        if (frame.bottom() > area.bottom())
            frame.moveBottom(area.bottom());
        if (frame.left() < area.left())
            frame.moveLeft(area.left());
        if (frame.top() < area.top())
            frame.moveTop(area.top());
    }
    move(frame.topLeft());
}

void MemberPickerDialog::centreOn(const QWidget* widget) {
    // Centres on the frame of the widget's top-level window, not on the widget itself.
    const QRect target = widget->window()->frameGeometry();
    QRect frame(QPoint(), frameGeometry().size());
    frame.moveCenter(target.center());
    move(frame.topLeft());
}

std::optional<QString> MemberPickerDialog::pickCard(Database& dm, Prompter& prompter, int mode,
                                                    QWidget* parent, const QWidget* centredOn) {
    MemberPickerDialog picker(dm, prompter, parent);
    picker.sethead(mode);
    picker.listdate();
    if (centredOn)
        picker.centreOn(centredOn);
    else
        picker.placeAtCursor();
    // Any close other than a double-clicked card returns no card.
    if (picker.exec() != QDialog::Accepted)
        return std::nullopt;
    return picker.result();
}

} // namespace vd
