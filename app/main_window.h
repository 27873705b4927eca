#pragma once

#include "app_services.h"
#include "commands.h"
#include "ui/session.h"

#include <QDialog>
#include <QMainWindow>
#include <functional>

class QAction;
class QLabel;
class QStackedWidget;
class QTabWidget;
class QTextBrowser;
class QToolBar;
class QTimer;

namespace vd {

class EmbedPanel;
class ModuleHost;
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
    void setuserdo();

    // Menu pages.
    void loadleft();
    void loadright();
    void dosub1(const QString& id);
    void dosub2(const QString& id);

    // Opens a screen as the menus do.
    void openTab(ScreenId id, const QString& caption, const QString& ident, int whatdo = 0);
    void openPanel(EmbedPanel* panel, ScreenId id, const QString& title, int pageIndex = 0);
    void openModal(ScreenId id, const QString& title, int whatdo = 0);

    void showPage(Page page);

    // How modal windows run: exec() by default; the screenshot run shoots them instead.
    using ModalRunner = std::function<void(QDialog&)>;
    void setModalRunner(ModalRunner runner) { runModal_ = std::move(runner); }
    ModuleHost* host() const { return host_; }

    // Widgets by their names, for the shell's tests and screenshots.
    QStackedWidget* pc1() const { return pc1_; }
    QTabWidget* pcsub() const { return pcsub_; }
    EmbedPanel* panel6() const { return panel6_; }
    EmbedPanel* panel10() const { return panel10_; }
    EmbedPanel* panel2() const { return panel2_; }
    SideBar* mb1() const { return mb1_; }
    SideBar* mb2() const { return mb2_; }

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
    ScreenContext context(int whatdo = 0, int pageIndex = 0, bool modal = false) const;
    void showReminderEditor();
    void showCalendar();
    void showAbout();
    void showHelp();
    void openExternal(const QString& url);
    // Shows the vendor items whose addresses the installation sets.
    void showVendorItems();

    AppServices services_;
    Session session_;
    bool ischeckmsg_ = false;

    QStackedWidget* pc1_ = nullptr;
    QToolBar* tb1_ = nullptr;
    QTextBrowser* wb1_ = nullptr;
    QTextBrowser* lwb_ = nullptr;
    QTextBrowser* wt_ = nullptr;
    QTextBrowser* nb_ = nullptr;
    QTabWidget* pcsub_ = nullptr;
    EmbedPanel* panel6_ = nullptr;
    EmbedPanel* panel10_ = nullptr;
    EmbedPanel* panel2_ = nullptr;
    SideBar* mb1_ = nullptr;
    SideBar* mb2_ = nullptr;
    QAction* backupAction_ = nullptr;
    QAction* fieldsAction_ = nullptr;
    // Items that open a vendor address; offered only when it is set.
    QAction* siteAction_ = nullptr;
    QAction* forumAction_ = nullptr;
    QAction* feedbackAction_ = nullptr;
    QLabel* userLabel_ = nullptr;
    QLabel* kindLabel_ = nullptr;
    QTimer* Timer1_ = nullptr;
    ModuleHost* host_ = nullptr;
    ModalRunner runModal_ = [](QDialog& dialog) { dialog.exec(); };
};

} // namespace vd
