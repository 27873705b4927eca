/*
 * Runs checkDatabaseFiles on its own thread from construction. cancel_ is the flag it shares with
 * that thread; the destructor raises it before waiting. outcome blocks on the future and hands
 * over its message once.
 */
#include "app/background_file_check.h"

#include "data/data_module.h"
#include "data/file_check.h"

#include <QLoggingCategory>
#include <chrono>

namespace vd {
namespace {
Q_LOGGING_CATEGORY(lcCheck, "vipdesk.database")
} // namespace

BackgroundFileCheck::BackgroundFileCheck(const DbConfig& config) {
    result_ = std::async(std::launch::async, [config, this]() -> QString {
        try {
            checkDatabaseFiles(config, &cancel_);
            return {};
        } catch (const DbError& error) {
            qCWarning(lcCheck) << error.detail();
            return error.text();
        }
    });
}

BackgroundFileCheck::~BackgroundFileCheck() {
    cancel_ = true;
    if (result_.valid())
        result_.wait();
}

QString BackgroundFileCheck::outcome(LockWaitObserver* notice) {
    if (!result_.valid())
        return {};
    using namespace std::chrono_literals;
    bool shown = false;
    // The first wait is 300 ms, so a quick check shows no notice. After that the notice is
    // repeated every 50 ms until the thread ends.
    while (result_.wait_for(shown ? 50ms : 300ms) != std::future_status::ready) {
        if (notice) {
            notice->waiting(QStringLiteral("正在检查数据库文件是否完好，请稍候……"));
            shown = true;
        }
    }
    if (shown)
        notice->waitOver();
    return result_.get();
}

} // namespace vd
