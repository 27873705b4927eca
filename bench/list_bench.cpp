// Speed of the whole member list on the large shop: the first rows of
// "列出所有会员" on screen, and the export of all 100,000 members to .xlsx,
// each beside the same reads (and the same spreadsheet writer) through the
// bare sqlite3 API. Run: build/bench/list_bench (offscreen by default).
#include "bench/bench_prompter.h"
#include "bench/ratio_reporter.h"
#include "bench/raw_sqlite.h"
#include "bench/scale_shop.h"
#include "data/data_module.h"
#include "members/member_list_screen.h"
#include "ui/dialog_service.h"
#include "ui/list_model.h"
#include "ui/session.h"
#include "util/clock.h"
#include "util/program_folder.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTableView>
#include <QTemporaryDir>
#include <QToolButton>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <memory>
#include <xlsxwriter.h>

namespace vd::bench {
namespace {

// The member list open on the large shop, as the operator has it.
struct ListScreen {
    ListScreen()
        : dm(scaleShopConfig()), raw(scaleShopConfig().mainFile.toStdString()),
          clock(QDateTime(kLastDay, QTime(21, 0))), screen(dm, prompter, clock, dialogs, &session) {
        screen.prepare();
        screen.resize(1280, 800);
        screen.show();
        QApplication::processEvents();
        grid = screen.findChild<QTableView*>(QStringLiteral("ag1"));
        listAll = screen.findChild<QToolButton*>(QStringLiteral("ToolButton6"));
        exportButton = screen.findChild<QToolButton*>(QStringLiteral("ToolButton1"));
        prompter.savePath = scratch.filePath(QStringLiteral("members.xlsx"));
    }

    // The screen the run opened (see runBenchmarks).
    static ListScreen& get() { return *open; }
    static inline ListScreen* open = nullptr;

    Database dm;
    RawSqlite raw;
    FixedClock clock;
    BenchPrompter prompter;
    ExecDialogService dialogs; // the bench opens no dialog
    Session session{QStringLiteral("admin"), true, Rights::all()};
    MemberListScreen screen;
    QTableView* grid = nullptr;
    QToolButton* listAll = nullptr;
    QToolButton* exportButton = nullptr;
    QTemporaryDir scratch;
};

// The displayed columns of a new shop, as the raw twin reads them.
const char* const kRawAll = "SELECT id, cardnum, name, yuer, paycount, tel FROM member ORDER BY id";

// --- first rows on screen ---------------------------------------------------

void FirstRows_vd(benchmark::State& state) {
    ListScreen& s = ListScreen::get();
    for (auto _ : state) {
        s.listAll->click();
        s.grid->viewport()->repaint(); // painted before the click returns to the operator
    }
    state.counters["rows"] = s.grid->model()->rowCount();
}

void FirstRows_raw(benchmark::State& state) {
    ListScreen& s = ListScreen::get();
    const std::string sql = std::string(kRawAll) + " LIMIT " + std::to_string(ListModel::kBatch);
    for (auto _ : state)
        benchmark::DoNotOptimize(s.raw.readAll(s.raw.statement(sql)));
}

// --- the whole list to .xlsx ------------------------------------------------

void ExportXlsx_vd(benchmark::State& state) {
    ListScreen& s = ListScreen::get();
    s.listAll->click();
    for (auto _ : state)
        s.exportButton->click();
    state.counters["MB"] = double(QFileInfo(s.prompter.savePath).size()) / 1e6;
}

// Every member read with sqlite3 and written with the same writer in the same
// constant-memory mode, the cells as text.
void ExportXlsx_raw(benchmark::State& state) {
    ListScreen& s = ListScreen::get();
    const QByteArray file = QFile::encodeName(s.scratch.filePath(QStringLiteral("raw.xlsx")));
    const QByteArray tmpdir = QFile::encodeName(s.scratch.path());
    for (auto _ : state) {
        lxw_workbook_options options{};
        options.constant_memory = LXW_TRUE;
        options.tmpdir = const_cast<char*>(tmpdir.constData());
        lxw_workbook* book = workbook_new_opt(file.constData(), &options);
        lxw_worksheet* sheet = workbook_add_worksheet(book, nullptr);
        const char* headings[] = {"序号", "卡号", "姓名", "余额", "累计消费", "手机"};
        for (lxw_col_t c = 0; c < 6; ++c)
            worksheet_write_string(sheet, 0, c, headings[c], nullptr);
        sqlite3_stmt* statement = s.raw.statement(kRawAll);
        lxw_row_t row = 1;
        while (sqlite3_step(statement) == SQLITE_ROW) {
            worksheet_write_string(sheet, row, 0, std::to_string(row).c_str(), nullptr);
            for (int c = 1; c < 6; ++c)
                if (const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, c)))
                    worksheet_write_string(sheet, row, lxw_col_t(c), text, nullptr);
            ++row;
        }
        sqlite3_reset(statement);
        workbook_close(book);
    }
}

BENCHMARK(FirstRows_vd)->Unit(benchmark::kMillisecond);
BENCHMARK(FirstRows_raw)->Unit(benchmark::kMillisecond);
BENCHMARK(ExportXlsx_vd)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(ExportXlsx_raw)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

// Opens the screen once for every benchmark and closes it again while the
// application still runs.
void runBenchmarks() {
    ListScreen screen;
    ListScreen::open = &screen;
    RatioReporter reporter("_vd", benchmark::kMillisecond);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    ListScreen::open = nullptr;
}

} // namespace vd::bench

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    const QString shop = vd::bench::scaleShopFolder();    // makes the shop before any timing
    vd::setProgramFolder(QFileInfo(shop).absolutePath()); // the shop's own settings, none by default
    vd::bench::runBenchmarks();
    benchmark::Shutdown();
    return 0;
}
