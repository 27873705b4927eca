/*
 * Drives a PagedList from the buttons and the page field under the grid, and writes each page into
 * the ListModel. start begins a paged selection and shows its first page. The buttons and the
 * Enter key go through move and pageFieldEntered, which run inside runAction, so database failures
 * reach the prompter and abandon the step. showPage copies the current page into the model, then
 * emits pageShown for listeners such as column fitting. showWhole hands the whole selection to the
 * model and marks the list unpaged, so later moves are refused.
 */
#include "ui/page_navigator.h"

#include "ui/action_guard.h"
#include "ui/list_model.h"
#include "ui/widgets.h"
#include "util/prompter.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace vd {

PageNavigator::PageNavigator(PagedList& list, ListModel& grid, Prompter& prompter, QWidget* parent)
    : QWidget(parent), list_(list), grid_(grid), prompter_(prompter) {
    // Screens and stylesheets can find the panel by the object name "pnl".
    setObjectName(QStringLiteral("pnl"));
    btnFirst_ = pushButton(QStringLiteral("btnFirst"), QStringLiteral("<< 首页"), this);
    btnPrior_ = pushButton(QStringLiteral("btnPrior"), QStringLiteral("< 上一页"), this);
    edtPageNO_ = new QLineEdit(this);
    edtPageNO_->setObjectName(QStringLiteral("edtPageNO"));
    edtPageNO_->setMaximumWidth(60);
    btnNext_ = pushButton(QStringLiteral("btnNext"), QStringLiteral("下一页 >"), this);
    btnLast_ = pushButton(QStringLiteral("btnLast"), QStringLiteral("末页 >>"), this);
    tip_ = new QLabel(this);
    tip_->setObjectName(QStringLiteral("tip"));
    tip_->setStyleSheet(QStringLiteral("color: green;"));
    label4_ = new QLabel(this);
    label4_->setObjectName(QStringLiteral("Label4"));

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 2, 4, 2);
    for (QWidget* w : {static_cast<QWidget*>(btnFirst_), static_cast<QWidget*>(btnPrior_),
                       static_cast<QWidget*>(edtPageNO_), static_cast<QWidget*>(btnNext_),
                       static_cast<QWidget*>(btnLast_), static_cast<QWidget*>(tip_)})
        layout->addWidget(w);
    layout->addStretch();
    layout->addWidget(label4_);

    connect(btnFirst_, &QPushButton::clicked, this, [this] { move(PagedList::Move::First); });
    connect(btnPrior_, &QPushButton::clicked, this, [this] { move(PagedList::Move::Prior); });
    connect(btnNext_, &QPushButton::clicked, this, [this] { move(PagedList::Move::Next); });
    connect(btnLast_, &QPushButton::clicked, this, [this] { move(PagedList::Move::Last); });
    connect(edtPageNO_, &QLineEdit::returnPressed, this, &PageNavigator::pageFieldEntered);
    // Reset at the end, so a new panel already shows the page and record texts of an empty list.
    reset();
}

void PageNavigator::start(const PageSelection& selection, int nowse, const QString& nowkey) {
    // There is no runAction here: a failing start propagates to the screen action that called it.
    list_.start(selection, nowse, nowkey);
    // The labels are refreshed only here, in showWhole's list update and in reset; showPage leaves
    // them alone.
    tip_->setText(list_.tipText());
    label4_->setText(list_.totalText());
    showPage();
}

void PageNavigator::showWhole(const PageSelection& selection, int nowse, const QString& nowkey) {
    // The grid is filled first; if that throws, setUnpaged is not reached and the list keeps its
    // previous state.
    grid_.showWhole(selection);
    list_.setUnpaged(nowse, nowkey);
    emit pageShown();
}

void PageNavigator::reset() {
    list_.clear();
    tip_->setText(list_.tipText());
    label4_->setText(list_.totalText());
    edtPageNO_->clear();
    grid_.clearRows();
}

void PageNavigator::move(PagedList::Move move) {
    runAction(prompter_, [&] {
        // A refused move only shows the refusal text and leaves the grid as it was.
        if (!list_.move(move)) {
            prompter_.info(PagedList::refusalText());
            return;
        }
        showPage();
    });
}

void PageNavigator::pageFieldEntered() {
    // The text is taken before the action, so the error message quotes exactly what the operator
    // typed.
    const QString text = edtPageNO_->text();
    runAction(prompter_, [&] {
        switch (list_.goToField(text)) {
        case PagedList::FieldResult::Refused:
            prompter_.info(PagedList::refusalText());
            return;
        case PagedList::FieldResult::NotANumber:
            // A non-numeric entry is an error, while a number the list refuses gets the same
            // information message as a refused button.
            prompter_.error(QStringLiteral("'%1'不是有效的整数值").arg(text));
            return;
        case PagedList::FieldResult::Loaded:
            showPage();
            return;
        }
    });
}

void PageNavigator::showPage() {
    grid_.showRows(list_.rows(), list_.columns(), list_.firstNumber());
    // The page field is written only when there are records. With none, it keeps its previous
    // text, which is empty after reset.
    if (list_.mytotal() > 0)
        edtPageNO_->setText(QString::number(list_.PageNo()));
    // Emitted after the rows are in the model, so listeners see the new page.
    emit pageShown();
}

} // namespace vd
