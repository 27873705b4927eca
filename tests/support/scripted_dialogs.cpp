/*
 * Plays each dialog a screen opens against a queue of scripted answers, front first, and records
 * its "class title" in opened_. A missing answer, or one scripted for another class, fails the
 * test and rejects the dialog; answers still queued when the script is destroyed fail the test
 * too.
 */
#include "scripted_dialogs.h"

#include <QMetaObject>
#include <gtest/gtest.h>

namespace vd::test {

ScriptedDialogs::~ScriptedDialogs() {
    for (const Answer& answer : answers_)
        ADD_FAILURE() << "a scripted dialog was never opened: "
                      << (answer.className ? answer.className : "any");
}

ScriptedDialogs& ScriptedDialogs::close() {
    answers_.push_back({nullptr, [](QDialog& dialog) { dialog.reject(); }});
    return *this;
}

int ScriptedDialogs::run(QDialog& dialog) {
    const char* className = dialog.metaObject()->className();
    opened_ << QString::fromLatin1(className) + QLatin1Char(' ') + dialog.windowTitle();
    if (answers_.empty()) {
        ADD_FAILURE() << "unscripted dialog: " << className << " " << dialog.windowTitle().toStdString();
        return QDialog::Rejected;
    }
    Answer answer = std::move(answers_.front());
    answers_.pop_front();
    if (answer.className && !dialog.inherits(answer.className)) {
        ADD_FAILURE() << "expected a " << answer.className << " but " << className << " opened";
        return QDialog::Rejected;
    }
    // The result is set to Rejected before the answer runs, so an answer that only inspects the
    // dialog, or closes nothing, makes run() return Rejected.
    dialog.setResult(QDialog::Rejected);
    answer.handle(dialog);
    return dialog.result();
}

} // namespace vd::test
