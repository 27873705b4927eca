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

    ModuleHost(QTabWidget* pcsub, Prompter& prompter, QObject* parent = nullptr);

    // Opens the screen in a new tab "MyTabSheet_" + EName captioned CName and
    // returns it; when that tab exists it is only activated and nothing is returned.
    QWidget* CreateTabSheet(const Maker& make, const QString& CName, const QString& EName);
    // Frees the tab holding `form`.
    void CloseTabSheet(QWidget* form);
    // The close button of a tab: the welcome tab never closes, others after a
    // Yes. The current tab stays current unless it is the one closed.
    void pcsubClose(int index);
    // Closes every tab but the welcome tab and selects it.
    void closeAllButFirst();

    // Clears `panel` and embeds a new screen in it; nothing when making it failed.
    QWidget* myshowform(EmbedPanel* panel, const Maker& make);
    void PanelShowClear(EmbedPanel* panel);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* build(const Maker& make, QWidget* parent);

    QTabWidget* pcsub_;
    Prompter& prompter_;
};

} // namespace vd
