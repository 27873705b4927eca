#pragma once

#include "app_services.h"
#include "commands.h"
#include "ui/session.h"

#include <QMainWindow>
#include <QPointer>
#include <memory>
#include <vector>

class QAction;
class QLabel;
class QStackedWidget;
class QTabWidget;
class QTextBrowser;
class QToolBar;
class QTimer;

namespace vd {

class AdStrip;
class DailyBackupRun;
class EmbedPanel;
class LabelWaitNotice;
class RemoteServices;
class ModuleHost;
class ReceiptOutput;
class SideBar;

// The main window: six pages switched by the toolbar, menu and side bars; module
// screens open as tabs on the member page or in the fixed panels of the others.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    enum Page { PageHome = 0, PageMembers = 1, PageConsumption = 2, PageReports = 3, PageSettings = 5 };

    MainWindow(const AppServices& services, QWidget* parent = nullptr);
    ~MainWindow() override;

    // Signs the user in: status bar, rights, hidden commands.
    void setSession(const Session& session);
    const Session& session() const { return session_; }

    // Rights and visibility: hides the commands the user may not use.
    void applyRights();

    // "开钱箱": opens the cash drawer without a sale, for a user with the right.
    void openCashDrawer();

    // The member menu page, built for the user's rights, and the consumption
    // menu page; the command of a clicked anchor id on each.
    void loadMemberMenu();
    void loadConsumptionMenu();
    void runMemberCommand(const QString& id);
    void runConsumptionCommand(const QString& id);

    // Opens a screen as the menus do: in a tab of the member page, in a page's
    // panel, or modally through the dialog service. A user without the right
    // the screen declares is refused.
    void openTab(ScreenId id, const QString& caption, const QString& ident);
    void openPanel(EmbedPanel* panel, ScreenId id, const QString& title, int pageIndex = 0);
    void openModal(ScreenId id, const QString& title);

    void showPage(Page page);

    ModuleHost* host() const { return host_; }

    // The pages, the member tabs, the panels and the side bars, for the shell's
    // tests and screenshots.
    QStackedWidget* pages() const { return pages_; }
    QTabWidget* memberTabs() const { return memberTabs_; }
    EmbedPanel* consumptionPanel() const { return consumptionPanel_; }
    EmbedPanel* reportsPanel() const { return reportsPanel_; }
    EmbedPanel* settingsPanel() const { return settingsPanel_; }
    SideBar* settingsBar() const { return settingsBar_; }
    SideBar* reportsBar() const { return reportsBar_; }
    // Starts the day's automatic backup when it is due; it runs beside the
    // shop's work and its outcome shows in the status bar.
    void startDailyBackup();
    DailyBackupRun* dailyBackup() const { return dailyBackup_; }

    // The advertising strip and the vendor's notice and update services.
    AdStrip* adStrip() const { return adStrip_; }
    RemoteServices* remote() const { return remote_; }

protected:
    void closeEvent(QCloseEvent* event) override;
    bool event(QEvent* event) override;

private:
    void buildPages();
    void buildToolbar();
    void buildMenu();
    void buildSideBars();
    void buildStatusBar();
    // A page that ships with the program, by its path in the installation.
    void showFile(QTextBrowser* browser, const QString& relative);
    void showPath(QTextBrowser* browser, const QString& path);
    ScreenContext context(int pageIndex = 0) const;
    // Shows the refusal and returns true when the user may not open the screen.
    bool refused(ScreenId id);
    // A side-bar button or menu item that opens `id`: hidden without its right.
    void guard(QWidget* button, ScreenId id);
    void guard(QAction* action, ScreenId id);
    void showReminderEditor();
    void showCalendar();
    void showAbout();
    void showHelp();
    void openExternal(const QString& url);
    // Ends the run and starts the updated program again.
    void restartForUpdate();
    // Shows the vendor items whose addresses the installation sets.
    void showVendorItems();
    // The system page's welcome, with the backup line.
    void showSettingsWelcome();
    // The backup line in the status bar and on the system page.
    void showBackupStatus();

    AppServices services_;
    Session session_;
    bool remindersChecked_ = false;

    QStackedWidget* pages_ = nullptr;
    QToolBar* toolbar_ = nullptr;
    QTextBrowser* homeBrowser_ = nullptr;
    QTextBrowser* memberMenu_ = nullptr;
    QTextBrowser* memberWelcome_ = nullptr;
    QTextBrowser* consumptionMenu_ = nullptr;
    QTabWidget* memberTabs_ = nullptr;
    EmbedPanel* consumptionPanel_ = nullptr;
    EmbedPanel* reportsPanel_ = nullptr;
    EmbedPanel* settingsPanel_ = nullptr;
    SideBar* settingsBar_ = nullptr;
    SideBar* reportsBar_ = nullptr;
    struct GuardedCommand {
        ScreenId screen;
        QPointer<QWidget> button;
        QPointer<QAction> action;
    };
    std::vector<GuardedCommand> guarded_;
    // Items that open a vendor address; offered only when it is set.
    QAction* siteAction_ = nullptr;
    QAction* forumAction_ = nullptr;
    QAction* feedbackAction_ = nullptr;
    QAction* drawerAction_ = nullptr;
    std::unique_ptr<ReceiptOutput> drawerOutput_;
    QLabel* userLabel_ = nullptr;
    QLabel* kindLabel_ = nullptr;
    QLabel* backupLabel_ = nullptr;
    DailyBackupRun* dailyBackup_ = nullptr;
    // Says in the status bar what a statement waits for while it waits.
    std::unique_ptr<LabelWaitNotice> waitNotice_;
    QTimer* reminderTimer_ = nullptr;
    ModuleHost* host_ = nullptr;
    AdStrip* adStrip_ = nullptr;
    RemoteServices* remote_ = nullptr;
};

} // namespace vd
