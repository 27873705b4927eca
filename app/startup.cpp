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
#include "ui/screen_registry.h"
#include "ui/wait_notice.h"
#include "util/clock.h"
#include "util/program_folder.h"
#include "util/qt_prompter.h"

#include <QApplication>
#include <QDir>
#include <memory>

namespace vd {

int runApplication(int argc, char** argv) {
    if (isCliTask(argc, argv)) {
        QCoreApplication app(argc, argv);
        setProgramFolder(resolveProgramFolder(QCoreApplication::arguments()));
        return runCliTask(QCoreApplication::arguments());
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kelvora会员管理系统"));
    QApplication::setQuitOnLastWindowClosed(false);
    const QStringList args = QApplication::arguments();
    setProgramFolder(resolveProgramFolder(args));
    QDir(getpath()).mkpath(QStringLiteral("syslib"));
    applyLook(app);

    QtPrompter prompter;
    SystemClock clock;
    WaitNotice waitNotice;
    std::unique_ptr<Database> dm = openShopDatabase(prompter, &waitNotice);
    if (!dm)
        return 1;
    ScreenRegistry screens;
    registerScreens(screens);
    const AppServices services{dm.get(), &prompter, &clock, &screens};

    const int shots = args.indexOf(QStringLiteral("--screenshots"));
    if (shots > 0 && shots + 1 < args.size()) {
        dm->setLockWaitObserver(nullptr);
        return takeScreenshots(services, args.at(shots + 1));
    }
    BackgroundFileCheck fileCheck(dm->config());

    try {
        if (needsFirstAdministrator(*dm)) {
            FirstRunDialog firstRun(*dm, prompter);
            if (firstRun.exec() != QDialog::Accepted)
                return 0;
        }
    } catch (const DbError& e) {
        prompter.error(e.text());
        return 1;
    }

    SignInWindow signIn(*dm, prompter);
    if (signIn.exec() != QDialog::Accepted)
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
