/*
 * Loads the reminder library only for the call to its msgshow. A library that does not load, or
 * lacks msgshow, gives the same error message and no call.
 */
#include "remindpad_loader.h"

#include "util/program_folder.h"
#include "util/prompter.h"

#include <QLibrary>

namespace vd {

void runRemindpad(Prompter& prompter) {
    const QString failed = QStringLiteral("无法加载remindpad.dll");
    QLibrary library(installedLibrary(QStringLiteral("libremindpad.so")));
    if (!library.load()) {
        prompter.message(QStringLiteral("错误"), failed, Prompter::Icon::Critical);
        return;
    }
    using MsgShow = void (*)();
    const auto msgshow = reinterpret_cast<MsgShow>(library.resolve("msgshow"));
    if (!msgshow) {
        prompter.message(QStringLiteral("错误"), failed, Prompter::Icon::Critical);
        library.unload();
        return;
    }
    msgshow();
    library.unload();
}

} // namespace vd
