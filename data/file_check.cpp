/*
 * Runs SQLite's quick integrity check on the main database file and the picture database file, and
 * turns the first problem found into a DbError. checkDatabaseFiles hands each file in turn to
 * firstProblem. firstProblem opens its own read-only connection, lets a progress handler poll the
 * shared cancel flag, and returns the check's verdict text unless it is "ok". A cancelled run
 * yields an empty string, so cancelling is never reported as damage.
 */
#include "data/file_check.h"

#include "data/db_error.h"

#include <QFile>
#include <sqlite3.h>

namespace vd {
namespace {

// How many virtual machine steps pass between two looks at the cancel flag.
constexpr int kCancelCheckSteps = 10'000;

// A nonzero return makes SQLite interrupt the running statement with SQLITE_INTERRUPT, which
// firstProblem treats as no verdict.
int stopWhenCancelled(void* cancel) {
    return static_cast<const std::atomic<bool>*>(cancel)->load() ? 1 : 0;
}

// The first problem the check finds in `file`; empty when it is sound or the
// check was cancelled.
QString firstProblem(const QString& file, const std::atomic<bool>* cancel) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READONLY, nullptr) !=
        SQLITE_OK) {
        // A failed open can still hand back a connection that holds the error message, so the
        // message is read before the connection is closed.
        const QString problem = QString::fromUtf8(sqlite3_errmsg(db));
        sqlite3_close(db);
        return problem;
    }
    // A lock held by another connection is waited on for up to 5 seconds before the check fails as
    // busy.
    sqlite3_busy_timeout(db, 5000);
    if (cancel)
        sqlite3_progress_handler(db, kCancelCheckSteps, &stopWhenCancelled,
                                 const_cast<std::atomic<bool>*>(cancel));
    QString problem;
    sqlite3_stmt* statement = nullptr;
    // With a limit of 1, the check stops at the first problem, so a single row holds either "ok"
    // or that problem.
    int result = sqlite3_prepare_v2(db, "PRAGMA quick_check(1)", -1, &statement, nullptr);
    if (result == SQLITE_OK)
        result = sqlite3_step(statement);
    if (result == SQLITE_ROW) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
        const QString verdict = QString::fromUtf8(text ? text : "");
        if (verdict != QLatin1String("ok"))
            problem = verdict;
    } else if (result != SQLITE_INTERRUPT) {
        problem = QString::fromUtf8(sqlite3_errmsg(db));
    }
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return problem;
}

} // namespace

void checkDatabaseFiles(const DbConfig& config, const std::atomic<bool>* cancel) {
    if (config.backend != Backend::Sqlite)
        return;
    // The main file is checked before the picture file, and the loop throws on the first damaged
    // one, so a damaged main file leaves the picture file unchecked.
    for (const bool pictures : {false, true}) {
        const QString problem = firstProblem(pictures ? config.picFile : config.mainFile, cancel);
        if (problem.isEmpty())
            continue;
        const QString place = config.place(pictures);
        throw DbError(
            QStringLiteral(
                "%1 已损坏（完整性检查未通过），为免损坏扩大，请不要继续使用它。\n请退出程序，用最近"
                "的备份替换这个文件后再启动（退出时的自动备份在系统参数设置的备份文件夹里）。")
                .arg(place),
            QStringLiteral("quick_check of %1: %2").arg(place, problem), DbError::Kind::Corrupt);
    }
}

} // namespace vd
