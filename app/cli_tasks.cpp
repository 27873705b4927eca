/*
 * Runs a command-line task on the shop database without the main window and returns the process
 * exit code. The code is 0 on success and 1 when the database cannot be opened or raises DbError.
 * It is kVerifyFoundProblems when the check finds violations. Verify runs the data check; every
 * other task fills demo data, using the larger plan for Scale.
 */
#include "app/cli_tasks.h"

#include "admin/data_check.h"
#include "app/database_opening.h"
#include "data/data_module.h"
#include "demo/demo_data.h"
#include "util/clock.h"
#include "util/prompter.h"

#include <QFileInfo>
#include <cstdio>
#include <memory>

namespace vd {

namespace {

// --verify: the data check, each violation on a line of standard output.
int verifyShop(Database& dm) {
    const DataCheckReport report = DataCheck(dm).run();
    std::printf("%s\n", qPrintable(report.text()));
    return report.clean() ? 0 : kVerifyFoundProblems;
}

} // namespace

int runCliTask(CommandLine::Task task, Prompter& prompter) {
    if (task == CommandLine::Task::Verify) {
        // A check of a folder without a shop (a mistyped --home) would create
        // an empty one and call it sound.
        try {
            const DbConfig config = DbConfig::fromProgramFolder();
            // Only the SQLite backend is checked for its main file. Other backends go straight to
            // opening.
            if (config.backend == Backend::Sqlite && !QFileInfo::exists(config.mainFile)) {
                prompter.error(QStringLiteral("没有找到数据库文件：%1").arg(config.mainFile));
                return 1;
            }
        } catch (const DbError& error) {
            prompter.error(error.text());
            return 1;
        }
        const std::unique_ptr<Database> dm = openShopDatabase(prompter);
        if (!dm)
            return 1;
        try {
            return verifyShop(*dm);
        } catch (const DbError& error) {
            prompter.error(error.text());
            return 1;
        }
    }
    const bool scale = task == CommandLine::Task::Scale;
    const std::unique_ptr<Database> dm = openShopDatabase(prompter);
    if (!dm)
        return 1;
    try {
        const SystemClock clock;
        const DemoSummary summary = fillDemoData(*dm, clock, scale ? scalePlan() : demoPlan());
        // The summary line is prefixed with the plan that ran, so output from the two tasks can be
        // told apart.
        std::printf("%s\n", qPrintable((scale ? QStringLiteral("大型数据：") : QStringLiteral("演示数据：")) +
                                       summary.text()));
        return 0;
    } catch (const DbError& error) {
        prompter.error(error.text());
        return 1;
    }
}

} // namespace vd
