#include "screenshots.h"

#include "about_window.h"
#include "calendar_window.h"
#include "embed_panel.h"
#include "first_run_dialog.h"
#include "main_window.h"
#include "side_bar.h"
#include "sign_in_window.h"
#include "unattended.h"
#include "util/clock.h"

#include <QApplication>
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
    explicit Shooter(const QString& folder) : dir_(folder) { dir_.mkpath(QStringLiteral(".")); }

    void shoot(QWidget* w, const QString& name) {
        ModalWindowGuard::allow(w); // shown here on purpose, and closed by the run
        w->show();
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents();
        QString safe = name;
        safe.replace(QLatin1Char('/'), QLatin1Char('-'));
        const QString file =
            dir_.filePath(QStringLiteral("%1-%2.png").arg(++count_, 2, 10, QLatin1Char('0')).arg(safe));
        w->grab().save(file);
        std::printf("%s\n", qPrintable(file));
    }

private:
    QDir dir_;
    int count_ = 0;
};

} // namespace

int takeScreenshots(const AppServices& services, const QString& folder) {
    Shooter shooter(folder);
    {
        FirstRunDialog firstRun(*services.dm, *services.prompter);
        shooter.shoot(&firstRun, QStringLiteral("first-run"));
    }
    {
        SignInWindow signIn(*services.dm, *services.prompter);
        shooter.shoot(&signIn, QStringLiteral("sign-in"));
    }
    MainWindow main(services);
    Session admin;
    admin.pubuser = QStringLiteral("admin");
    admin.administrator = true;
    admin.mypub = Rights::all();
    main.setSession(admin);
    main.resize(1280, 800);
    main.setModalRunner([&shooter](QDialog& dialog) {
        shooter.shoot(&dialog, dialog.windowTitle().isEmpty() ? dialog.objectName() : dialog.windowTitle());
        dialog.close();
    });
    shooter.shoot(&main, QStringLiteral("home"));

    const QList<QAction*> toolbar = main.findChild<QToolBar*>(QStringLiteral("tb1"))->actions();
    const auto press = [&](int index) { toolbar.at(index)->trigger(); };
    press(0);
    shooter.shoot(&main, QStringLiteral("members"));
    for (int i = 1; i <= 10; ++i) {
        main.dosub1(QStringLiteral("button%1").arg(i));
        shooter.shoot(&main, QStringLiteral("members-button%1").arg(i));
    }
    press(1);
    shooter.shoot(&main, QStringLiteral("consumption"));
    for (int i = 1; i <= 9; ++i) {
        main.dosub2(QStringLiteral("button%1").arg(i));
        shooter.shoot(&main, QStringLiteral("consumption-button%1").arg(i));
    }
    const auto clickAll = [&](SideBar* bar, const QString& prefix) {
        for (QPushButton* button : bar->findChildren<QPushButton*>()) {
            if (button->objectName() == QLatin1String("sideBarHeader") ||
                button->objectName() == QLatin1String("mb1Reminders"))
                continue;
            button->click();
            shooter.shoot(&main, prefix + button->text());
        }
    };
    press(2);
    shooter.shoot(&main, QStringLiteral("reports"));
    clickAll(main.mb2(), QStringLiteral("reports-"));
    press(3);
    shooter.shoot(&main, QStringLiteral("settings"));
    clickAll(main.mb1(), QStringLiteral("settings-"));
    press(4);
    shooter.shoot(&main, QStringLiteral("service"));
    // Every modal window the menus open.
    for (QAction* menu : main.menuBar()->actions())
        for (QAction* item : menu->menu()->actions())
            if (!item->text().contains(QStringLiteral("网站")) &&
                !item->text().contains(QStringLiteral("论坛")) &&
                !item->text().contains(QStringLiteral("帮助")) &&
                !item->text().contains(QStringLiteral("计算器")) &&
                !item->text().contains(QStringLiteral("反馈")))
                item->trigger();
    return 0;
}

} // namespace vd
