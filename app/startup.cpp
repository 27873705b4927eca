/*
 * The start-up sequence. runApplication parses the command line and runs window-less tasks under a
 * QCoreApplication. Otherwise it builds the GUI application, opens the database, and either takes
 * screenshots or goes through signInAtStart before showing the main window. The prompter, clock,
 * registry and dialog service live on runApplication's stack and reach the screens through
 * AppServices, so they outlast the main window's event loop.
 */
#include "startup.h"

#include "app_services.h"
#include "background_file_check.h"
#include "cli_tasks.h"
#include "command_line.h"
#include "data/daily_backup.h"
#include "data/data_module.h"
#include "data/db_backup.h"
#include "data/settings.h"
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
#include "util/private_files.h"
#include "util/program_folder.h"
#include "window_fit.h"

#include <QApplication>
#include <memory>
#include <optional>

namespace vd {

std::optional<Session> signInAtStart(Database& dm, Prompter& prompter, DialogService& dialogs,
                                     const Clock& clock, bool* failed) {
    // Set only when a first administrator was just created; it presets the user box.
    QString administrator;
    try {
        if (needsFirstAdministrator(dm)) {
            FirstRunDialog firstRun(dm, prompter);
            if (dialogs.run(firstRun) != QDialog::Accepted)
                return std::nullopt;
            administrator = firstRun.administrator();
        }
    } catch (const DbError& e) {
        prompter.error(e.text());
        if (failed)
            *failed = true;
        return std::nullopt;
    }
    SignInWindow signIn(dm, prompter, clock);
    if (!administrator.isEmpty())
        signIn.presetUser(administrator);
    if (dialogs.run(signIn) != QDialog::Accepted)
        return std::nullopt;
    return signIn.session();
}

int runApplication(int argc, char** argv) {
    QCoreApplication::setApplicationVersion(remote::programVersion().toString());
    QStringList raw;
    for (int i = 0; i < argc; ++i)
        raw << QString::fromLocal8Bit(argv[i]);
    // --help, --version and the tasks without a window open no display.
    if (CommandLine::needsNoWindow(raw)) {
        QCoreApplication app(argc, argv);
        const CommandLine line = CommandLine::process(app);
        setProgramFolder(resolveProgramFolder(QCoreApplication::arguments()));
        UnattendedPrompter prompter;
        // Same flow as the window-less branch below, but no QApplication is ever created.
        return finishUnattended(prompter, runCliTask(line.task, prompter));
    }
    QApplication app(argc, argv);
    const CommandLine line = CommandLine::process(app);
    setProgramFolder(resolveProgramFolder(QCoreApplication::arguments()));
    // Some tasks are known only after parsing, when the GUI application already exists.
    if (line.runsWithoutWindow()) {
        UnattendedPrompter prompter;
        return finishUnattended(prompter, runCliTask(line.task, prompter));
    }
    QApplication::setApplicationName(QStringLiteral("Kelvora会员管理系统"));
    QGuiApplication::setDesktopFileName(QStringLiteral("vipdesk"));
    // Off while only the start-up dialogs are shown; it is switched back on once the main window
    // is up.
    QApplication::setQuitOnLastWindowClosed(false);
    makePrivateFolder(programPath(QStringLiteral("syslib")));
    applyLook(app);

    // The screenshot run has nobody at the screen: nothing it shows may wait.
    const bool unattended = line.task == CommandLine::Task::Screenshots;
    QtPrompter interactive;
    UnattendedPrompter headless;
    // The guard holds a reference to headless, which is declared first and so is destroyed after
    // the guard.
    std::optional<ModalWindowGuard> guard;
    if (unattended)
        guard.emplace(headless);
    Prompter& prompter = unattended ? static_cast<Prompter&>(headless) : interactive;
    // In the screenshot run every exit goes through finishUnattended, so unexpected prompts are
    // reported and reflected in the exit code.
    const auto finish = [&](int code) { return unattended ? finishUnattended(headless, code) : code; };

    SystemClock clock;
    WaitNotice waitNotice;
    // The screenshot run gets no wait notice.
    std::unique_ptr<Database> dm = openShopDatabase(prompter, unattended ? nullptr : &waitNotice);
    if (!dm)
        return finish(1);
    // What a backup or restore cut short by the end of the program left behind.
    removeUnfinishedCopies(dm->config(), {settings::SystemParameters::path(), daily_backup::folder()});
    ScreenRegistry screens;
    registerScreens(screens);
    ExecDialogService dialogs;
    const AppServices services{dm.get(), &prompter, &clock, &screens, &dialogs};

    if (unattended)
        return finish(takeScreenshots(services, line.screenshots));
    // Created before the sign-in, but its outcome is asked for only after it.
    BackgroundFileCheck fileCheck(dm->config());

    bool failed = false;
    const std::optional<Session> session = signInAtStart(*dm, prompter, dialogs, clock, &failed);
    if (!session)
        return failed ? 1 : 0;
    if (const QString damaged = fileCheck.outcome(&waitNotice); !damaged.isEmpty()) {
        prompter.error(damaged);
        return 1;
    }
    // From here on screens run queries of their own: a wait must not let Qt
    // deliver events in the middle of a statement.
    dm->setLockWaitObserver(nullptr);

    MainWindow main(services);
    main.setSession(*session);
    showPlaced(main);
    // The first start of a day backs the shop up, beside the operator's work.
    main.startDailyBackup();
    QApplication::setQuitOnLastWindowClosed(true);
    return QApplication::exec();
}

} // namespace vd
