/*
 * Places screens built by a Maker either in closable tabs of the member page's tab widget or in an
 * embedded panel. Every screen is made through build, and a null result means nothing is shown.
 * Tabs are found again by object name, so opening the same ident twice only switches to the
 * existing tab. Index 0 is the welcome tab, which no close path removes. A close event on a tab's
 * screen reaches eventFilter and removes that tab one event-loop turn later.
 */
#include "module_host.h"

#include "embed_panel.h"
#include "ui/action_guard.h"
#include "util/prompter.h"

#include <QEvent>
#include <QPointer>
#include <QScrollArea>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

namespace vd {

namespace {
// Prefix of every module tab's object name, so ident "x" gives the tab "MyTabSheet_x" that openTab
// searches for.
const QString kTabPrefix = QStringLiteral("MyTabSheet_");
}

ModuleHost::ModuleHost(QTabWidget* memberTabs, Prompter& prompter, QObject* parent)
    : QObject(parent), memberTabs_(memberTabs), prompter_(prompter) {
    connect(memberTabs_, &QTabWidget::tabCloseRequested, this, &ModuleHost::closeTab);
}

QWidget* ModuleHost::build(const Maker& make, QWidget* parent) {
    QWidget* screen = nullptr;
    // screen stays null unless make runs and returns a widget; callers take null as a screen that
    // could not be made.
    runAction(prompter_, [&] { screen = make(parent); });
    return screen;
}

QWidget* ModuleHost::openTab(const Maker& make, const QString& caption, const QString& ident) {
    const QString tabName = kTabPrefix + ident;
    for (int i = 0; i < memberTabs_->count(); ++i) {
        if (memberTabs_->widget(i)->objectName() == tabName) {
            memberTabs_->setCurrentIndex(i);
            return nullptr;
        }
    }
    // The tab exists before the form so the form can be built with the tab as its parent; if
    // building fails, the tab is deleted and never added.
    auto* tab = new QWidget;
    tab->setObjectName(tabName);
    auto* layout = new QVBoxLayout(tab);
    layout->setContentsMargins(0, 0, 0, 0);
    QWidget* form = build(make, tab);
    if (!form) {
        delete tab;
        return nullptr;
    }
    form->setObjectName(ident);
    form->setWindowFlags(Qt::Widget);
    layout->addWidget(scrollingHolder(form, tab));
    // Watching the form lets a screen that closes itself take its tab along.
    form->installEventFilter(this);
    memberTabs_->setCurrentIndex(memberTabs_->addTab(tab, caption));
    form->show();
    return form;
}

void ModuleHost::closeTabOf(QWidget* form) {
    if (memberTabs_->count() == 0 || !memberTabs_->currentWidget())
        return;
    // Starting at 1 keeps the welcome tab. The tab is freed with deleteLater, after the current
    // event has been handled.
    for (int i = 1; i < memberTabs_->count(); ++i) {
        QWidget* tab = memberTabs_->widget(i);
        if (tab->isAncestorOf(form)) {
            memberTabs_->removeTab(i);
            tab->deleteLater();
            return;
        }
    }
}

void ModuleHost::closeTab(int index) {
    if (index == 0) {
        prompter_.info(QStringLiteral("欢迎页不能关闭哦"));
        return;
    }
    if (!prompter_.confirm(QStringLiteral("关闭确认"), QStringLiteral("确定要关闭本模块吗?")))
        return;
    QWidget* tab = memberTabs_->widget(index);
    QWidget* current = memberTabs_->currentWidget();
    memberTabs_->removeTab(index);
    delete tab;
    // Closing the current tab selects the next one (the last when it was the
    // last); closing another tab leaves the current one where the operator is.
    if (tab == current)
        memberTabs_->setCurrentIndex(std::min(index, memberTabs_->count() - 1));
    else
        memberTabs_->setCurrentWidget(current);
}

void ModuleHost::closeAllButFirst() {
    // Removing from the end keeps the indices of the remaining tabs valid.
    while (memberTabs_->count() > 1) {
        QWidget* tab = memberTabs_->widget(memberTabs_->count() - 1);
        memberTabs_->removeTab(memberTabs_->count() - 1);
        delete tab;
    }
    memberTabs_->setCurrentIndex(0);
}

bool ModuleHost::closeAllButFirstAsking() {
    bool unsaved = false;
    // The search stops at the first tab with a descendant whose unsavedChanges property is true;
    // the tab widget itself is not checked.
    for (int i = 1; i < memberTabs_->count() && !unsaved; ++i)
        for (const QWidget* form : memberTabs_->widget(i)->findChildren<QWidget*>())
            unsaved = unsaved || form->property("unsavedChanges").toBool();
    if (unsaved &&
        !prompter_.confirm(QStringLiteral("关闭确认"),
                           QStringLiteral("已打开的模块中有尚未保存的内容，关闭后将会丢失，确定要关闭吗?")))
        return false;
    closeAllButFirst();
    return true;
}

QWidget* ModuleHost::showInPanel(EmbedPanel* panel, const Maker& make) {
    clearPanel(panel);
    QWidget* form = build(make, panel);
    if (form)
        panel->embed(form);
    return form;
}

void ModuleHost::clearPanel(EmbedPanel* panel) {
    panel->clear();
}

bool ModuleHost::eventFilter(QObject* watched, QEvent* event) {
    // A tab screen that closes itself takes its tab with it.
    if (event->type() == QEvent::Close) {
        if (auto* form = qobject_cast<QWidget*>(watched)) {
            // Deferred so the close event finishes first; the QPointer skips the call if the form
            // was deleted meanwhile.
            QTimer::singleShot(0, this, [this, form = QPointer<QWidget>(form)] {
                if (form)
                    closeTabOf(form);
            });
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace vd
