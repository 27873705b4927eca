/*
 * Drives the real windows through a scripted tour, saves a numbered PNG of each state and prints
 * each file path to standard output. Shooter shows, checks and saves windows. ShootingDialogs
 * replaces the dialog service, so each modal dialog is photographed and then rejected instead of
 * waiting for input. takeScreenshots runs the tour: the first-run and sign-in windows, then the
 * main window signed in as an administrator with all rights. It covers each toolbar page, every
 * member and consumption command, the side-bar buttons, and the menu items not excluded by their
 * text.
 */
#include "screenshots.h"

#include "about_window.h"
#include "calendar_window.h"
#include "commands.h"
#include "data/data_module.h"
#include "embed_panel.h"
#include "first_run_dialog.h"
#include "main_window.h"
#include "members/card_lookup_panel.h"
#include "sales/sale_item_grid.h"
#include "sales/sale_screen.h"
#include "sales/till_screen.h"
#include "side_bar.h"
#include "sign_in_window.h"
#include "ui/amount_edit.h"
#include "ui/dialog_service.h"
#include "unattended.h"
#include "util/clock.h"
#include "util/prompter.h"
#include "window_fit.h"

#include <QApplication>
#include <QDateEdit>
#include <QDialog>
#include <QDir>
#include <QMenuBar>
#include <QPixmap>
#include <QPushButton>
#include <QTabWidget>
#include <QTextStream>
#include <QToolBar>
#include <cstdio>

namespace vd {
namespace {

class Shooter {
public:
    Shooter(const QString& folder, Prompter& prompter) : dir_(folder), prompter_(prompter) {
        // mkpath of "." creates the target folder with any missing parents.
        dir_.mkpath(QStringLiteral("."));
    }

    // A window at the size it opens at.
    void shoot(QWidget* w, const QString& name) {
        show(w);
        checkFits(w, name);
        save(w, name);
    }

    // The main window as a maximised window on the laptop shows it, where it stays
    // between shots, and at 1280 × 800.
    void shootMain(QWidget* w, const QString& name) {
        show(w);
        checkFits(w, name);
        // The window is saved first at its current size, then at 1280 × 800, and is then set back
        // to kLaptopClientArea so the next shot starts from there.
        save(w, name + QStringLiteral("-1366x768"));
        w->resize(1280, 800);
        settle();
        save(w, name);
        w->resize(kLaptopClientArea);
        settle();
    }

private:
    static void settle() {
        // Five rounds of event processing let layouts and deferred updates settle before a grab.
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents();
    }
    static void show(QWidget* w) {
        ModalWindowGuard::allow(w); // shown here on purpose, and closed by the run
        w->show();
        settle();
    }

    // A window that is, or must be, larger than the laptop's room is reported.
    void checkFits(QWidget* w, const QString& name) {
        // Takes the largest of the current size, the minimum size and the minimum size hint, so a
        // window shrunk below what its layout needs still counts.
        const QSize needed = w->size().expandedTo(w->minimumSize()).expandedTo(w->minimumSizeHint());
        if (needed.width() > kLaptopClientArea.width() || needed.height() > kLaptopClientArea.height())
            prompter_.error(QStringLiteral("“%1”在1366×768的屏幕上放不下：需要 %2×%3")
                                .arg(name)
                                .arg(needed.width())
                                .arg(needed.height()));
    }

    void save(QWidget* w, const QString& name) {
        QString safe = name;
        // A slash would name a subfolder, so "members/x" is saved as "members-x".
        safe.replace(QLatin1Char('/'), QLatin1Char('-'));
        const QString file =
            dir_.filePath(QStringLiteral("%1-%2.png").arg(++count_, 2, 10, QLatin1Char('0')).arg(safe));
        w->grab().save(file);
        std::printf("%s\n", qPrintable(file));
    }

    QDir dir_;
    Prompter& prompter_;
    int count_ = 0;
};

// Photographs every modal window instead of running it.
class ShootingDialogs final : public DialogService {
public:
    explicit ShootingDialogs(Shooter& shooter) : shooter_(shooter) {}

    int run(QDialog& dialog) override {
        // Untitled dialogs are named by their object name.
        shooter_.shoot(&dialog, dialog.windowTitle().isEmpty() ? dialog.objectName() : dialog.windowTitle());
        dialog.close();
        // Rejected makes each caller go on as if the operator had cancelled.
        return QDialog::Rejected;
    }

private:
    Shooter& shooter_;
};

// The counter in use: the shop's first member looked up, a product on the
// first line and an amount typed.
void showSaleInProgress(MainWindow& main, Database& dm, Shooter& shooter) {
    auto* screen = main.findChild<SaleScreen*>();
    const QString card =
        dm.scalar(QStringLiteral("SELECT cardnum FROM member ORDER BY id LIMIT 1")).toString();
    // Without the sale screen or any member, the picture is skipped.
    if (!screen || card.isEmpty())
        return;
    screen->lookup()->setCardText(card);
    screen->lookup()->lookUp();
    const QString code = dm.scalar(QStringLiteral("SELECT bm FROM myproduce ORDER BY id LIMIT 1")).toString();
    if (!code.isEmpty())
        screen->items()->addCode(code);
    if (auto* total = screen->findChild<AmountEdit*>(QStringLiteral("re2")))
        total->setAmount(128);
    shooter.shootMain(&main, QStringLiteral("consumption-sale-member"));
}

// The till reconciliation of the last day the shop sold on, for every operator
// (the demo shop's history ends the day before today).
void showTillOfLastSale(MainWindow& main, Database& dm, Shooter& shooter) {
    auto* screen = qobject_cast<TillScreen*>(main.reportsPanel()->screen());
    const QDateTime last = dm.scalar(QStringLiteral("SELECT max(buytime) FROM dindang")).toDateTime();
    if (!screen || !last.isValid())
        return;
    // rd1 and rd2 both get the last sale's date, so the figures cover that one day.
    for (const char* box : {"rd1", "rd2"})
        if (auto* edit = screen->findChild<QDateEdit*>(QString::fromLatin1(box)))
            edit->setDate(last.date());
    screen->computeFigures();
    shooter.shootMain(&main, QStringLiteral("reports-till-last-sale-day"));
}

} // namespace

int takeScreenshots(AppServices services, const QString& folder) {
    Shooter shooter(folder, *services.prompter);
    ShootingDialogs dialogs(shooter);
    // From here on, every modal dialog the windows run goes through ShootingDialogs.
    services.dialogs = &dialogs;
    {
        // Each of these windows lives in its own block, so it is destroyed before the main window
        // is made.
        FirstRunDialog firstRun(*services.dm, *services.prompter);
        shooter.shoot(&firstRun, QStringLiteral("first-run"));
    }
    {
        SignInWindow signIn(*services.dm, *services.prompter, *services.clock);
        shooter.shoot(&signIn, QStringLiteral("sign-in"));
    }
    MainWindow main(services);
    Session admin;
    admin.user = QStringLiteral("admin");
    admin.administrator = true;
    admin.rights = Rights::all();
    main.setSession(admin);
    main.resize(kLaptopClientArea);
    shooter.shootMain(&main, QStringLiteral("home"));

    const QList<QAction*> toolbar = main.findChild<QToolBar*>(QStringLiteral("tb1"))->actions();
    // Toolbar actions are taken by position: 0 members, 1 consumption, 2 reports, 3 settings, 4
    // service, as the shot names after each press show.
    const auto press = [&](int index) { toolbar.at(index)->trigger(); };
    press(0);
    shooter.shootMain(&main, QStringLiteral("members"));
    for (const MenuCommand& command : memberCommands()) {
        const QString id = QString::fromLatin1(command.id);
        main.runMemberCommand(id);
        shooter.shootMain(&main, QStringLiteral("members-") + id);
    }
    press(1);
    shooter.shootMain(&main, QStringLiteral("consumption"));
    for (const MenuCommand& command : consumptionCommands()) {
        const QString id = QString::fromLatin1(command.id);
        main.runConsumptionCommand(id);
        shooter.shootMain(&main, QStringLiteral("consumption-") + id);
        // After the button1 command's own shot, the counter is also shown in use.
        if (id == QLatin1String("button1"))
            showSaleInProgress(main, *services.dm, shooter);
    }
    const auto clickAll = [&](SideBar* bar, const QString& prefix) {
        for (QPushButton* button : bar->findChildren<QPushButton*>()) {
            // The header and the reminders button are skipped; every other side-bar button is
            // clicked and shot under its text.
            if (button->objectName() == QLatin1String("sideBarHeader") ||
                button->objectName() == QLatin1String("mb1Reminders"))
                continue;
            button->click();
            shooter.shootMain(&main, prefix + button->text());
        }
    };
    press(2);
    shooter.shootMain(&main, QStringLiteral("reports"));
    clickAll(main.reportsBar(), QStringLiteral("reports-"));
    showTillOfLastSale(main, *services.dm, shooter);
    press(3);
    shooter.shootMain(&main, QStringLiteral("settings"));
    clickAll(main.settingsBar(), QStringLiteral("settings-"));
    press(4);
    shooter.shootMain(&main, QStringLiteral("service"));
    // Every modal window the menus open.
    for (QAction* menu : main.menuBar()->actions())
        for (QAction* item : menu->menu()->actions())
            if (!item->text().contains(QStringLiteral("网站")) &&
                !item->text().contains(QStringLiteral("论坛")) &&
                !item->text().contains(QStringLiteral("帮助")) &&
                !item->text().contains(QStringLiteral("计算器")) &&
                !item->text().contains(QStringLiteral("反馈")))
                item->trigger();
    // The result is always 0; a window that does not fit is only reported through the prompter.
    return 0;
}

} // namespace vd
