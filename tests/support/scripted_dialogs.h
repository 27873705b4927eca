#pragma once

#include "ui/dialog_service.h"

#include <QDialog>
#include <QString>
#include <QStringList>
#include <deque>
#include <functional>

namespace vd::test {

// A dialog service that runs nothing modally: each dialog a screen opens is
// handed to the next scripted answer, which may look at it, type, click and
// close it; run() then returns the dialog's result (Rejected unless the answer
// accepted it). A dialog with no scripted answer, or of another class than
// scripted, fails the running test and is rejected; so does an answer that is
// still waiting when the script is destroyed.
//
//   dialogs.answer<MemberPickerDialog>([](MemberPickerDialog& picker) { picker.pick("1001"); });
//   dialogs.close(); // the next dialog, whatever it is, closed without an answer
class ScriptedDialogs final : public DialogService {
public:
    ~ScriptedDialogs() override;

    template <typename T> ScriptedDialogs& answer(std::function<void(T&)> handle) {
        answers_.push_back({T::staticMetaObject.className(), [handle = std::move(handle)](QDialog& dialog) {
                                handle(static_cast<T&>(dialog));
                            }});
        return *this;
    }
    ScriptedDialogs& close();

    // "class title" of every dialog run, in order, e.g. "vd::LevelDialog 会员等级设置".
    const QStringList& opened() const { return opened_; }
    std::size_t unused() const { return answers_.size(); }

    int run(QDialog& dialog) override;

private:
    struct Answer {
        const char* className; // nullptr: any dialog
        std::function<void(QDialog&)> handle;
    };
    std::deque<Answer> answers_;
    QStringList opened_;
};

} // namespace vd::test
