/*
 * Maps each ScreenId to its declared spec and an optional maker. The allows overloads check a
 * spec's right against a Rights set or a possibly null Session. make checks the right first, then
 * calls the maker with the declared mode, or builds a placeholder when no maker exists.
 */
#include "ui/screen_registry.h"

#include "util/prompter.h"

#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace vd {
namespace {

// Shown for a command whose screen is still being built, so that every command
// works end to end.
QWidget* placeholder(const QString& title, QWidget* parent, bool modal) {
    // A Dialog kind gets a QDialog with a close button, and any other kind gets a plain QWidget.
    QWidget* w = modal ? new QDialog(parent) : new QWidget(parent);
    w->setObjectName(QStringLiteral("placeholder"));
    w->setWindowTitle(title);
    auto* layout = new QVBoxLayout(w);
    auto* heading = new QLabel(title, w);
    heading->setObjectName(QStringLiteral("placeholderTitle"));
    heading->setAlignment(Qt::AlignCenter);
    QFont f = heading->font();
    // The title is shown at 1.6 times the label's point size, in bold.
    f.setPointSizeF(f.pointSizeF() * 1.6);
    f.setBold(true);
    heading->setFont(f);
    auto* text = new QLabel(QStringLiteral("功能建设中"), w);
    text->setObjectName(QStringLiteral("placeholderText"));
    text->setAlignment(Qt::AlignCenter);
    layout->addStretch(1);
    layout->addWidget(heading);
    layout->addWidget(text);
    layout->addStretch(1);
    // qobject_cast returns non-null only for the QDialog branch above.
    if (auto* dialog = qobject_cast<QDialog*>(w)) {
        auto* close = new QPushButton(QStringLiteral("关闭"), dialog);
        QObject::connect(close, &QPushButton::clicked, dialog, &QDialog::accept);
        layout->addWidget(close, 0, Qt::AlignCenter);
        // Fixed starting size for the placeholder dialog.
        dialog->resize(420, 240);
    }
    return w;
}

} // namespace

void ScreenRegistry::add(ScreenId id, ScreenSpec spec, ScreenMaker maker) {
    // Declaring the same id again replaces the earlier spec and maker.
    screens_[id] = {spec, std::move(maker)};
}

ScreenSpec ScreenRegistry::spec(ScreenId id) const {
    const auto it = screens_.find(id);
    // An undeclared id gets a default spec: kNoRight and ScreenKind::Page.
    return it == screens_.end() ? ScreenSpec{} : it->second.spec;
}

bool ScreenRegistry::allows(ScreenId id, const Rights& rights) const {
    const Right right = spec(id).right;
    // kNoRight lets anyone in; any other right must be a flag from 1 to 20 that is set to 1.
    return right == kNoRight || rights.granted(right);
}

bool ScreenRegistry::allows(ScreenId id, const Session* session) const {
    return Session::allows(session, spec(id).right);
}

QWidget* ScreenRegistry::make(ScreenId id, const QString& title, QWidget* parent,
                              ScreenContext context) const {
    // On refusal the message is shown only if the context has a prompter; nullptr is returned in
    // both cases, so callers must check for it.
    if (!allows(id, context.session)) {
        if (context.prompter)
            context.prompter->info(kNoRightMessage);
        return nullptr;
    }
    const auto it = screens_.find(id);
    if (it == screens_.end() || !it->second.maker)
        return placeholder(title, parent, spec(id).kind == ScreenKind::Dialog);
    // The context is a copy, so the declared mode overrides any mode the opener set, for this
    // maker call only.
    context.mode = it->second.spec.mode;
    return it->second.maker(parent, context);
}

} // namespace vd
