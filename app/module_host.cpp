#include "module_host.h"

#include "embed_panel.h"
#include "ui/action_guard.h"
#include "util/prompter.h"

#include <QEvent>
#include <QPointer>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

namespace vd {

namespace {
const QString kTabPrefix = QStringLiteral("MyTabSheet_");
}

ModuleHost::ModuleHost(QTabWidget* pcsub, Prompter& prompter, QObject* parent)
    : QObject(parent), pcsub_(pcsub), prompter_(prompter) {
    connect(pcsub_, &QTabWidget::tabCloseRequested, this, &ModuleHost::pcsubClose);
}

QWidget* ModuleHost::build(const Maker& make, QWidget* parent) {
    QWidget* screen = nullptr;
    runAction(prompter_, [&] { screen = make(parent); });
    return screen;
}

QWidget* ModuleHost::CreateTabSheet(const Maker& make, const QString& CName, const QString& EName) {
    const QString tabName = kTabPrefix + EName;
    for (int i = 0; i < pcsub_->count(); ++i) {
        if (pcsub_->widget(i)->objectName() == tabName) {
            pcsub_->setCurrentIndex(i);
            return nullptr;
        }
    }
    auto* tab = new QWidget;
    tab->setObjectName(tabName);
    auto* layout = new QVBoxLayout(tab);
    layout->setContentsMargins(0, 0, 0, 0);
    QWidget* form = build(make, tab);
    if (!form) {
        delete tab;
        return nullptr;
    }
    form->setObjectName(EName);
    form->setWindowFlags(Qt::Widget);
    layout->addWidget(form);
    form->installEventFilter(this);
    pcsub_->setCurrentIndex(pcsub_->addTab(tab, CName));
    form->show();
    return form;
}

void ModuleHost::CloseTabSheet(QWidget* form) {
    if (pcsub_->count() == 0 || !pcsub_->currentWidget())
        return;
    for (int i = 1; i < pcsub_->count(); ++i) {
        QWidget* tab = pcsub_->widget(i);
        if (tab->isAncestorOf(form)) {
            pcsub_->removeTab(i);
            tab->deleteLater();
            return;
        }
    }
}

void ModuleHost::pcsubClose(int index) {
    if (index == 0) {
        prompter_.info(QStringLiteral("欢迎页不能关闭哦"));
        return;
    }
    if (!prompter_.confirm(QStringLiteral("关闭确认"), QStringLiteral("确定要关闭本模块吗?")))
        return;
    QWidget* tab = pcsub_->widget(index);
    QWidget* current = pcsub_->currentWidget();
    pcsub_->removeTab(index);
    delete tab;
    // Closing the current tab selects the next one (the last when it was the
    // last); closing another tab leaves the current one where the operator is.
    if (tab == current)
        pcsub_->setCurrentIndex(std::min(index, pcsub_->count() - 1));
    else
        pcsub_->setCurrentWidget(current);
}

void ModuleHost::closeAllButFirst() {
    while (pcsub_->count() > 1) {
        QWidget* tab = pcsub_->widget(pcsub_->count() - 1);
        pcsub_->removeTab(pcsub_->count() - 1);
        delete tab;
    }
    pcsub_->setCurrentIndex(0);
}

QWidget* ModuleHost::myshowform(EmbedPanel* panel, const Maker& make) {
    PanelShowClear(panel);
    QWidget* form = build(make, panel);
    if (form)
        panel->embed(form);
    return form;
}

void ModuleHost::PanelShowClear(EmbedPanel* panel) {
    panel->clear();
}

bool ModuleHost::eventFilter(QObject* watched, QEvent* event) {
    // A tab screen that closes itself takes its tab with it.
    if (event->type() == QEvent::Close) {
        if (auto* form = qobject_cast<QWidget*>(watched)) {
            QTimer::singleShot(0, this, [this, form = QPointer<QWidget>(form)] {
                if (form)
                    CloseTabSheet(form);
            });
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace vd
