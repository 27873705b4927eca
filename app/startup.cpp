#include "startup.h"

#include "app_services.h"
#include "background_file_check.h"
#include "cli_tasks.h"
#include "data/data_module.h"
#include "database_opening.h"
#include "first_run_dialog.h"
#include "look.h"
#include "main_window.h"
#include "screen_catalog.h"
#include "screenshots.h"
#include "sign_in.h"
#include "sign_in_window.h"
#include "ui/dialog_service.h"
#include "ui/qt_prompter.h"
#include "ui/screen_registry.h"
#include "ui/wait_notice.h"
#include "unattended.h"
#include "update_check.h"
#include "util/clock.h"
#include "util/program_folder.h"

#include <QApplication>
#include <QDir>
#include <memory>
#include <optional>

namespace vd {

int runApplication(int argc, char** argv) {
    QCoreApplication::setApplicationVersion(remote::programVersion().toString());
    if (isCliTask(argc, argv)) {
        QCoreApplication app(argc, argv);
        setProgramFolder(resolveProgramFolder(QCoreApplication::arguments()));
        UnattendedPrompter prompter;
        return finishUnattended(prompter, runCliTask(QCoreApplication::arguments(), prompter));
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kelvora会员管理系统"));
    QGuiApplication::setDesktopFileName(QStringLiteral("vipdesk"));
    QApplication::setQuitOnLastWindowClosed(false);
    const QStringList args = QApplication::arguments();
    setProgramFolder(resolveProgramFolder(args));
    QDir(programFolder()).mkpath(QStringLiteral("syslib"));
    applyLook(app);

    // The screenshot run has nobody at the screen: nothing it shows may wait.
    const int shots = args.indexOf(QStringLiteral("--screenshots"));
    const bool unattended = shots > 0 && shots + 1 < args.size();
    QtPrompter interactive;
    UnattendedPrompter headless;
    std::optional<ModalWindowGuard> guard;
    if (unattended)
        guard.emplace(headless);
    Prompter& prompter = unattended ? static_cast<Prompter&>(headless) : interactive;
    const auto finish = [&](int code) { return unattended ? finishUnattended(headless, code) : code; };

    SystemClock clock;
    WaitNotice waitNotice;
    std::unique_ptr<Database> dm = openShopDatabase(prompter, unattended ? nullptr : &waitNotice);
    if (!dm)
        return finish(1);
    ScreenRegistry screens;
    registerScreens(screens);
    ExecDialogService dialogs;
    const AppServices services{dm.get(), &prompter, &clock, &screens, &dialogs};

    if (unattended)
        return finish(takeScreenshots(services, args.at(shots + 1)));
    BackgroundFileCheck fileCheck(dm->config());

    try {
        if (needsFirstAdministrator(*dm)) {
            FirstRunDialog firstRun(*dm, prompter);
            if (dialogs.run(firstRun) != QDialog::Accepted)
                return 0;
        }
    } catch (const DbError& e) {
        prompter.error(e.text());
        return 1;
    }

    SignInWindow signIn(*dm, prompter);
    if (dialogs.run(signIn) != QDialog::Accepted)
        return 0;
    if (const QString damaged = fileCheck.outcome(&waitNotice); !damaged.isEmpty()) {
        prompter.error(damaged);
        return 1;
    }
    // From here on screens run queries of their own: a wait must not let Qt
    // deliver events in the middle of a statement.
    dm->setLockWaitObserver(nullptr);

    MainWindow main(services);
    main.setSession(signIn.session());
    main.show();
    QApplication::setQuitOnLastWindowClosed(true);
    return QApplication::exec();
}

} // namespace vd
