// Resident memory of the member list on the large shop, step by step: open,
// "列出所有会员", scrolled down to the last of the 100,000 members, exported
// to .xlsx, the .xls export that refuses so many rows, and the largest level
// exported to .xls. Prints VmRSS and the high-water mark VmHWM after each step,
// and how long the step took.
#include "bench/bench_prompter.h"
#include "bench/process_status.h"
#include "bench/scale_shop.h"
#include "data/data_module.h"
#include "members/member_list_screen.h"
#include "ui/dialog_service.h"
#include "ui/session.h"
#include "util/clock.h"
#include "util/program_folder.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTableView>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTreeWidget>
#include <cstdio>
#include <ctime>

namespace {

// How long a step took: wall time, and processor time, which a machine busy
// with other work inflates less.
class Stopwatch {
public:
    void start() {
        wall_.start();
        cpu_ = std::clock();
    }
    double wallMs() const { return double(wall_.nsecsElapsed()) / 1e6; }
    double cpuMs() const { return double(std::clock() - cpu_) * 1000.0 / CLOCKS_PER_SEC; }

private:
    QElapsedTimer wall_;
    std::clock_t cpu_ = 0;
};

void report(const char* step, const Stopwatch& timer) {
    std::printf("%-34s %8.0f ms wall %8.0f ms cpu   VmRSS %-10s VmHWM %s\n", step, timer.wallMs(),
                timer.cpuMs(), qPrintable(vd::bench::processStatus("VmRSS:")),
                qPrintable(vd::bench::processStatus("VmHWM:")));
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QString shop = vd::bench::scaleShopFolder();
    vd::setProgramFolder(QFileInfo(shop).absolutePath());
    Stopwatch timer;
    timer.start();
    report("before opening", timer);

    timer.start();
    vd::Database dm(vd::bench::scaleShopConfig());
    const vd::FixedClock clock(QDateTime(vd::bench::kLastDay, QTime(21, 0)));
    vd::bench::BenchPrompter prompter;
    vd::ExecDialogService dialogs; // the benches open no dialog
    const vd::Session session{QStringLiteral("admin"), true, vd::Rights::all()};
    vd::MemberListScreen screen(dm, prompter, clock, dialogs, &session);
    screen.prepare();
    screen.resize(1280, 800);
    screen.show();
    QApplication::processEvents();
    report("member list open", timer);

    auto* grid = screen.findChild<QTableView*>(QStringLiteral("ag1"));
    QAbstractItemModel* model = grid->model();
    timer.start();
    screen.findChild<QToolButton*>(QStringLiteral("ToolButton6"))->click();
    grid->viewport()->repaint();
    report("列出所有会员: first rows painted", timer);

    timer.start();
    while (model->canFetchMore({})) {
        grid->scrollToBottom();
        QApplication::processEvents();
    }
    grid->viewport()->repaint();
    std::printf("  (%d rows in the grid)\n", model->rowCount());
    report("scrolled to the last member", timer);

    QTemporaryDir scratch;
    auto* exportButton = screen.findChild<QToolButton*>(QStringLiteral("ToolButton1"));
    prompter.savePath = scratch.filePath(QStringLiteral("members.xlsx"));
    timer.start();
    exportButton->click();
    std::printf("  (%.1f MB written)\n", double(QFileInfo(prompter.savePath).size()) / 1e6);
    report("exported to .xlsx", timer);

    prompter.savePath = scratch.filePath(QStringLiteral("members.xls"));
    timer.start();
    exportButton->click();
    std::printf("  (%s)\n", qPrintable(prompter.lastText.left(40)));
    report("export to .xls (too many rows)", timer);

    // The largest level, whole, to .xls: as many rows as that format takes in
    // a shop of this size, gathered before the file is put together.
    screen.findChild<QCheckBox*>(QStringLiteral("CheckBox1"))->setChecked(true);
    auto* tree = screen.findChild<QTreeWidget*>(QStringLiteral("rt1"));
    const QList<QTreeWidgetItem*> level =
        tree->findItems(QStringLiteral("普通会员"), Qt::MatchExactly | Qt::MatchRecursive);
    if (level.isEmpty())
        return 1;
    emit tree->itemClicked(level.front(), 0);
    prompter.savePath = scratch.filePath(QStringLiteral("level.xls"));
    timer.start();
    exportButton->click();
    std::printf("  (%s members, %.1f MB written)\n", qPrintable(level.front()->text(1)),
                double(QFileInfo(prompter.savePath).size()) / 1e6);
    report("普通会员 exported to .xls", timer);
    return 0;
}
