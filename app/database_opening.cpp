/*
 * Opens the shop database from the program folder's settings. Only a missing picture file can be
 * recovered: if the operator agrees, the open is retried with createMissingPictureFile set. Any
 * other DbError, or a repeated one, reaches the outer handler. That handler logs the detail and
 * shows the text, and the function returns null.
 */
#include "app/database_opening.h"

#include "data/data_module.h"
#include "util/prompter.h"

#include <QLoggingCategory>

namespace vd {
namespace {
Q_LOGGING_CATEGORY(lcOpen, "vipdesk.database")
} // namespace

std::unique_ptr<Database> openShopDatabase(Prompter& prompter, LockWaitObserver* observer) {
    try {
        DbConfig config = DbConfig::fromProgramFolder();
        // The loop runs at most twice: on the second pass the flag is set, so a missing picture
        // file is rethrown.
        for (;;) {
            try {
                return std::make_unique<Database>(config, observer);
            } catch (const DbError& error) {
                // The rethrow leaves the loop and goes to the outer catch.
                if (error.kind() != DbError::Kind::PictureFileMissing || config.createMissingPictureFile)
                    throw;
                if (!prompter.confirm(QStringLiteral("信息确认"),
                                      error.text() + QStringLiteral("\n\n选“是”新建一个空的会员照片库并继续；"
                                                                    "选“否”退出程序。")))
                    return nullptr;
                config.createMissingPictureFile = true;
            }
        }
    } catch (const DbError& error) {
        // The technical detail goes only to the log; the operator sees the text.
        qCWarning(lcOpen) << error.detail();
        prompter.error(error.text());
    }
    return nullptr;
}

} // namespace vd
