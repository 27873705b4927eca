/*
 * Builds the birthday reminder screen: period links and two buttons above two tabs, one holding a
 * paged member grid with tick boxes, a footer total and an empty-text label, the other holding the
 * send list with its export buttons and a note box. A clicked period becomes month/day pairs whose
 * members are paged into the grid. After each page, pageShown sums the balance cells it holds into
 * the footer. Ticked rows are copied into recipients_, which feeds the send grid and the
 * phone-list export. Printing copies every model row plus a totals row into a report for sink_,
 * which is the owned preview unless setReportSink replaced it.
 */
#include "members/birthday_screen.h"

#include "reports/grid_report.h"
#include "reports/grid_table.h"
#include "reports/list_output.h"
#include "reports/preview_sink.h"
#include "reports/spreadsheet_export.h"
#include "ui/action_guard.h"
#include "ui/link_label.h"
#include "ui/list_model.h"
#include "ui/list_panel.h"
#include "ui/numbered_grid.h"
#include "ui/page_navigator.h"
#include "ui/widgets.h"
#include "util/clock.h"
#include "util/program_folder.h"
#include "util/prompter.h"
#include "util/values.h"

#include <QDesktopServices>
#include <QDir>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace vd {

namespace {

// Used for both the grid's rows and the footer's height, so the footer reads as one more row of
// the grid.
constexpr int kRowHeight = 25;
// Room between neighbouring links, so that each reads as its own.
constexpr int kLinkSpacing = 16;
// Grid columns: 0 the running number and tick box, then birthdayColumns().
constexpr int kCardColumn = 1;
// These indices follow the order given to setColumns: 0 number, 1 card, 2 name, 3 mobile, 4 month,
// 5 day, 6 balance.
constexpr int kNameColumn = 2;
constexpr int kMobileColumn = 3;
constexpr int kBalanceColumn = 6;

// Used both as the report's title and as the middle of each printed page's header.
const QString kReportTitle = QStringLiteral("即将过生日会员列表");

// Every cell centred.
class CentredDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    // The base call fills in the model's text and state first; only the alignment is then
    // overridden.
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        option->displayAlignment = Qt::AlignCenter;
    }
};

} // namespace

// The yellow footer row under the member grid: "总计：" under the card column
// and the total under the balance column, following the columns as they are
// resized or scrolled.
class BalanceFooter final : public QWidget {
public:
    // Any resize, geometry change or move of a header section schedules a repaint, so the two
    // footer cells are redrawn under their columns.
    BalanceFooter(QTableView& grid, QWidget* parent) : QWidget(parent), grid_(grid) {
        setFixedHeight(kRowHeight);
        QHeaderView* header = grid_.horizontalHeader();
        connect(header, &QHeaderView::sectionResized, this, qOverload<>(&QWidget::update));
        connect(header, &QHeaderView::geometriesChanged, this, qOverload<>(&QWidget::update));
        connect(header, &QHeaderView::sectionMoved, this, qOverload<>(&QWidget::update));
    }

    void setTotal(const QString& total) {
        total_ = total;
        update();
    }
    const QString& total() const { return total_; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), QColor(0xFF, 0xFF, 0x99));
        const QHeaderView* header = grid_.horizontalHeader();
        // The header places its sections from the left of the grid's viewport.
        const int offset = mapFromGlobal(grid_.viewport()->mapToGlobal(QPoint(0, 0))).x();
        const auto cell = [&](int column, const QString& text) {
            // Each cell spans its column's current width and the footer's full height; a column
            // scrolled out of view gets a position outside the footer and is not visible.
            const QRect area(offset + header->sectionViewportPosition(column), 0, header->sectionSize(column),
                             height());
            painter.drawText(area, Qt::AlignCenter, text);
        };
        painter.setPen(palette().color(QPalette::Text));
        cell(kCardColumn, QStringLiteral("总计："));
        cell(kBalanceColumn, total_);
    }

private:
    QTableView& grid_;
    QString total_;
};

// preview_ is declared before sink_ and output_, so it exists when sink_ takes its address and
// output_ takes a reference to it. output_ keeps printing through the preview even after
// setReportSink changes sink_.
BirthdayScreen::BirthdayScreen(Database& dm, Prompter& prompter, const Clock& clock, QWidget* parent)
    : QWidget(parent), dm_(dm), prompter_(prompter), clock_(clock),
      preview_(std::make_unique<PreviewSink>(this, prompter)), sink_(preview_.get()),
      output_(std::make_unique<ReportListOutput>(prompter, *preview_)),
      openFile_([](const QString& path) { return QDesktopServices::openUrl(QUrl::fromLocalFile(path)); }) {
    setObjectName(QStringLiteral("Tmembirthday"));
    setWindowTitle(QStringLiteral("会员生日提醒"));
    buildLayout();
}

BirthdayScreen::~BirthdayScreen() = default;

void BirthdayScreen::setReportSink(ReportSink& sink) {
    // Only a pointer is stored; the caller keeps ownership and must keep the sink alive as long as
    // printList may run.
    sink_ = &sink;
}

void BirthdayScreen::setFileOpener(std::function<bool(const QString&)> opener) {
    openFile_ = std::move(opener);
}

void BirthdayScreen::buildLayout() {
    auto* top = new QHBoxLayout;
    top->setSpacing(kLinkSpacing);
    const std::pair<const char*, BirthdayPeriod> periods[] = {
        {"今天生日", BirthdayPeriod::Today},
        {"昨天生日", BirthdayPeriod::Yesterday},
        {"明天生日", BirthdayPeriod::Tomorrow},
        {"未来三天生日", BirthdayPeriod::NextThreeDays},
        {"未来七天生日", BirthdayPeriod::NextSevenDays},
    };
    for (const auto& [text, period] : periods) {
        auto* link = new LinkLabel(QString::fromUtf8(text), this);
        top->addWidget(link);
        connect(link, &LinkLabel::clicked, this,
                [this, chosen = period] { runAction(prompter_, [&] { showPeriod(chosen); }); });
    }
    top->addStretch();
    auto* addButton =
        toolButton(QStringLiteral("SpeedButton2"), QStringLiteral("将勾选行会员加入发信息列表"), this);
    auto* printButton = toolButton(QStringLiteral("SpeedButton1"), QStringLiteral("打印"), this);
    top->addWidget(addButton);
    top->addWidget(printButton);

    pages_ = new QTabWidget(this);
    pages_->addTab(buildMemberPage(), QStringLiteral("会员列表"));
    pages_->addTab(buildSendPage(), QStringLiteral("需发送信息列表"));

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(pages_, 1);

    connect(addButton, &QToolButton::clicked, this,
            actionSlot(prompter_, this, &BirthdayScreen::addTickedToSendList));
    connect(printButton, &QToolButton::clicked, this,
            actionSlot(prompter_, this, &BirthdayScreen::printList));
}

QWidget* BirthdayScreen::buildMemberPage() {
    auto* page = new QWidget(this);
    ListPanel::Options options;
    options.gridName = QStringLiteral("DBGridEh1");
    list_ = new ListPanel(dm_, prompter_, *output_, options, page);
    list_->setColumns({{QStringLiteral("序号"), 64},
                       {QStringLiteral("会员卡号"), 100},
                       {QStringLiteral("姓名"), 73},
                       {QStringLiteral("手机号"), 110},
                       {QStringLiteral("会员生日\n月份"), 129},
                       {QStringLiteral("会员生日\n日"), 126},
                       {QStringLiteral("账户余额"), 100}});
    // Tick boxes go in column 0 beside the running number; checkedRows, setAllChecked and
    // invertChecks all work on them.
    list_->model().setCheckable(true);
    QTableView& grid = list_->grid();
    grid.setItemDelegate(new CentredDelegate(&grid));
    grid.verticalHeader()->setDefaultSectionSize(kRowHeight);

    // The grid's empty text, over its rows.
    emptyText_ = new QLabel(QStringLiteral("没有符合条件数据哦"), grid.viewport());
    emptyText_->setAlignment(Qt::AlignCenter);
    emptyText_->hide();
    (new QVBoxLayout(grid.viewport()))->addWidget(emptyText_);

    footer_ = new BalanceFooter(grid, list_);
    list_->addBelowGrid(footer_);

    auto* ticks = new QWidget(list_);
    auto* tickLayout = new QHBoxLayout(ticks);
    tickLayout->setContentsMargins(0, 0, 0, 0);
    tickLayout->setSpacing(kLinkSpacing);
    auto* all = new LinkLabel(QStringLiteral("全选"), ticks);
    auto* none = new LinkLabel(QStringLiteral("取消所选"), ticks);
    auto* invert = new LinkLabel(QStringLiteral("反选"), ticks);
    for (LinkLabel* link : {all, none, invert})
        tickLayout->addWidget(link);
    tickLayout->addStretch();
    list_->addBelowGrid(ticks);

    connect(all, &LinkLabel::clicked, this, [this] { list_->model().setAllChecked(true); });
    connect(none, &LinkLabel::clicked, this, [this] { list_->model().setAllChecked(false); });
    connect(invert, &LinkLabel::clicked, this, [this] { list_->model().invertChecks(); });
    // Each newly shown page recomputes the footer total and the empty text from the rows the model
    // then holds.
    connect(&list_->navigator(), &PageNavigator::pageShown, this, &BirthdayScreen::pageShown);
    // Here the page box only shows the page number; the buttons page.
    if (auto* pageBox = list_->navigator().findChild<QLineEdit*>(QStringLiteral("edtPageNO")))
        pageBox->setReadOnly(true);

    auto* layout = new QVBoxLayout(page);
    layout->addWidget(list_);
    return page;
}

QWidget* BirthdayScreen::buildSendPage() {
    auto* page = new QWidget(this);
    auto* tools = new QHBoxLayout;
    auto* excelButton = toolButton(QStringLiteral("SpeedButton3"), QStringLiteral("导出为EXCEL"), page);
    auto* phonesButton = toolButton(QStringLiteral("SpeedButton4"), QStringLiteral("只导出手机号"), page);
    tools->addWidget(excelButton);
    tools->addWidget(phonesButton);
    tools->addStretch();

    sendGrid_ = numberedGrid(page, QStringLiteral("ag2"),
                             {QStringLiteral("序号"), QStringLiteral("会员姓名"), QStringLiteral("手机号"),
                              QStringLiteral("发送结果")});
    // One width for each of the four send-grid headings, in the same order.
    const int widths[] = {64, 99, 143, 122};
    for (int c = 0; c < 4; ++c)
        sendGrid_->setColumnWidth(c, widths[c]);

    auto* note = new QLabel(
        QStringLiteral("本软件暂无手机短信在线发送这一功能（新版中可能会运营商合作增加这一功能）"), page);
    note->setWordWrap(true);
    memo_ = new QPlainTextEdit(page);
    memo_->setObjectName(QStringLiteral("Memo1"));

    auto* layout = new QVBoxLayout(page);
    layout->addLayout(tools);
    layout->addWidget(sendGrid_, 3);
    layout->addWidget(note);
    layout->addWidget(memo_, 1);

    connect(excelButton, &QToolButton::clicked, this,
            [this] { runAction(prompter_, [this] { exportGrid(readGrid(*sendGrid_), prompter_); }); });
    connect(phonesButton, &QToolButton::clicked, this,
            actionSlot(prompter_, this, &BirthdayScreen::exportPhones));
    return page;
}

void BirthdayScreen::prepare() {
    // Empties the send list and redraws its grid with no rows; chosen_ and the member grid are
    // left as they are.
    recipients_.clear();
    showSendList();
    memo_->clear();
    pages_->setCurrentIndex(0);
}

// The days are taken from the clock's today. The member tab is brought forward so the result is
// visible whichever tab was open.
void BirthdayScreen::showPeriod(BirthdayPeriod period) {
    const std::vector<MonthDay> days = birthdayDays(period, clock_.today());
    pages_->setCurrentIndex(0);
    list_->showPaged(birthdaySelection(days));
    // chosen_ is set before pageShown so the footer total and the empty text apply to this
    // listing.
    chosen_ = true;
    pageShown();
    // The message depends on the pages' total count, not on the rows of the page now shown.
    if (list_->pages().mytotal() == 0)
        prompter_.info(QStringLiteral("该时间段内没有发现任何数据哦"));
}

// Example: balance cells "12.50" and "7.5" add up to 1250 + 750 = 2000 cents. Before any period is
// listed the footer is blank and the empty text stays hidden, even though the model has no rows.
void BirthdayScreen::pageShown() {
    const ListModel& model = list_->model();
    QStringList balances;
    for (int r = 0; r < model.rowCount(); ++r)
        balances << model.text(r, kBalanceColumn);
    footer_->setTotal(chosen_ ? balanceTotal(balances) : QString());
    emptyText_->setVisible(chosen_ && model.rowCount() == 0);
}

QString BirthdayScreen::footerTotal() const {
    return footer_->total();
}

void BirthdayScreen::addTickedToSendList() {
    const std::vector<int> ticked = list_->model().checkedRows();
    // With nothing ticked, the current send list is kept unchanged.
    if (ticked.empty()) {
        prompter_.message(QStringLiteral("系统提示"), QStringLiteral("请选择要打印的行!"),
                          Prompter::Icon::Question);
        return;
    }
    // The ticked rows replace the send list rather than adding to it, in the order checkedRows
    // returns them.
    recipients_.clear();
    for (const int row : ticked)
        recipients_.push_back({list_->text(row, kNameColumn), list_->text(row, kMobileColumn)});
    showSendList();
    pages_->setCurrentIndex(1);
}

void BirthdayScreen::showSendList() {
    std::vector<QStringList> lines;
    lines.reserve(recipients_.size());
    for (const GreetingRecipient& recipient : recipients_)
        lines.push_back({recipient.name, recipient.mobile, QString()});
    showNumbered(*sendGrid_, lines);
}

void BirthdayScreen::exportPhones() {
    const QString path = programPath(QStringLiteral("tel.txt"));
    // If the write fails, its error is shown and no editor is started; if the write succeeds but
    // the opener returns false, the path is shown in the platform's own separators.
    if (const WriteResult written = writePhoneList(path, recipients_); !written) {
        prompter_.warn(written.error());
        return;
    }
    if (!openFile_(path))
        prompter_.warn(QStringLiteral("无法用文本编辑器打开%1").arg(QDir::toNativeSeparators(path)));
}

void BirthdayScreen::printList() {
    const ListModel& model = list_->model();
    if (model.rowCount() == 0) {
        prompter_.info(QStringLiteral("无数据可打印"));
        return;
    }
    GridTable table{model.headings(), {}};
    const NextRow next = model.everyRow();
    QStringList cells;
    // everyRow hands over one row's cells per call until it returns false.
    while (next(cells))
        table.rows << cells;
    // A blank cell for every column, so the totals row is as wide as the headings.
    QStringList totals(model.columnCount());
    totals[kCardColumn] = QStringLiteral("总计：");
    // The printed total is the footer's text, exactly as it is shown on screen.
    totals[kBalanceColumn] = footer_->total();
    table.rows << totals;

    GridReport::PageFrame frame;
    frame.header = {QString(), kReportTitle, QString()};
    frame.footer =
        QStringLiteral(" 制表日期：") + formatDateTime(clock_.now()) + QStringLiteral("    第&[Page]页");
    sink_->show(GridReport(kReportTitle, std::move(table), std::move(frame)));
}

} // namespace vd
