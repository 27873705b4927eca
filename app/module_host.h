#pragma once

#include <QObject>
#include <functional>

class QTabWidget;
class QWidget;

namespace vd {

class EmbedPanel;
class Prompter;

// Embeds module screens into the main window: closable tabs on the member page,
// or one screen at a time in a page's fixed panel.
class ModuleHost : public QObject {
    Q_OBJECT
public:
    using Maker = std::function<QWidget*(QWidget* parent)>;

    ModuleHost(QTabWidget* memberTabs, Prompter& prompter, QObject* parent = nullptr);

    // Opens the screen in a new tab "MyTabSheet_" + `ident` captioned `caption` and
    // returns it; when that tab exists it is only activated and nothing is returned.
    QWidget* openTab(const Maker& make, const QString& caption, const QString& ident);
    // Frees the tab holding `form`.
    void closeTabOf(QWidget* form);
    // The close button of a tab: the welcome tab never closes, others after a
    // Yes. The current tab stays current unless it is the one closed.
    void closeTab(int index);
    // Closes every tab but the welcome tab and selects it.
    void closeAllButFirst();
    // The same, but when a tab's screen holds input that is not saved (its
    // property "unsavedChanges") the operator is asked first; on No nothing
    // closes and the result is false.
    bool closeAllButFirstAsking();

    // Clears `panel` and embeds a new screen in it; nothing when making it failed.
    QWidget* showInPanel(EmbedPanel* panel, const Maker& make);
    void clearPanel(EmbedPanel* panel);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* build(const Maker& make, QWidget* parent);

    QTabWidget* memberTabs_;
    Prompter& prompter_;
};

} // namespace vd
