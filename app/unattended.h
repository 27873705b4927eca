#pragma once

#include "util/prompter.h"

#include <QObject>
#include <QStringList>

class QWidget;

namespace vd {

// The prompter of a task that runs with nobody at the screen (--screenshots,
// --demo, --scale). It never waits: a message is only noted, a question is
// answered No, an input box and a file or folder dialog are cancelled. Each of
// them is noted as unexpected, for the task to list when it ends.
class UnattendedPrompter final : public Prompter {
public:
    void message(const QString& caption, const QString& text, Icon icon) override;
    bool confirm(const QString& caption, const QString& text) override;
    std::optional<QString> input(const QString& caption, const QString& label, const QString& initial,
                                 bool password) override;
    QString openFile(const QString& caption, const QString& folder, const QString& filter) override;
    QString saveFile(const QString& caption, const QString& suggested, const QString& filter) override;
    QString folder(const QString& caption, const QString& start) override;

    // Notes something else the task did not expect, e.g. a window it closed.
    void note(const QString& what) { unexpected_ << what; }

    // Everything noted, in order.
    const QStringList& unexpected() const { return unexpected_; }

private:
    QStringList unexpected_;
};

// While it lives, closes every modal window as soon as it opens (a screen's own
// dialog run with exec(), a print preview, a message box a library shows
// itself), so that an unattended task never waits for a click. Each one is
// noted on the prompter. Windows passed to allow() are the task's own and left
// alone.
class ModalWindowGuard final : public QObject {
public:
    explicit ModalWindowGuard(UnattendedPrompter& prompter);
    ~ModalWindowGuard() override;
    ModalWindowGuard(const ModalWindowGuard&) = delete;
    ModalWindowGuard& operator=(const ModalWindowGuard&) = delete;

    static void allow(QWidget* window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    UnattendedPrompter& prompter_;
};

// Ends an unattended task: lists everything unexpected on standard error. The
// exit code is `code` when the task failed (non-zero), else 2 when anything
// unexpected was seen, else 0.
int finishUnattended(const UnattendedPrompter& prompter, int code);

} // namespace vd
