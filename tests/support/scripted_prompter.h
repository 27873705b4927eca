#pragma once

#include "util/prompter.h"

#include <QString>
#include <QStringList>
#include <deque>
#include <vector>

namespace vd::test {

// A prompter that records every text shown and answers from a script. A question
// with no scripted answer fails the running test and is answered No / cancelled;
// answers still unused when the prompter goes fail the test too, since the
// questions the test expected were never asked.
class ScriptedPrompter final : public Prompter {
public:
    ScriptedPrompter() = default;
    ScriptedPrompter(const ScriptedPrompter&) = delete;
    ScriptedPrompter& operator=(const ScriptedPrompter&) = delete;
    ~ScriptedPrompter() override;

    enum class Kind { Message, Confirm, Input, OpenFile, SaveFile, Folder };
    struct Shown {
        Kind kind;
        QString caption;
        QString text; // the message, question or input label
        Icon icon = Icon::Information;
    };

    // Scripted answers, taken in order by the next question of any kind.
    ScriptedPrompter& yes();
    ScriptedPrompter& no();
    ScriptedPrompter& answer(const QString& text); // input box, or a file/folder path
    ScriptedPrompter& cancel();                    // input box cancelled, dialog cancelled

    const std::vector<Shown>& shown() const { return shown_; }
    // The texts of every box in order, for exact assertions.
    QStringList texts() const;
    // The last text shown, or empty.
    QString last() const;
    // Answers scripted but never asked for.
    std::size_t unused() const { return answers_.size(); }
    void clear() { shown_.clear(); }

    void message(const QString& caption, const QString& text, Icon icon) override;
    bool confirm(const QString& caption, const QString& text) override;
    std::optional<QString> input(const QString& caption, const QString& label, const QString& initial,
                                 bool password) override;
    QString openFile(const QString& caption, const QString& folder, const QString& filter) override;
    QString saveFile(const QString& caption, const QString& suggested, const QString& filter) override;
    QString folder(const QString& caption, const QString& start) override;

private:
    struct Answer {
        enum Type { None, YesNo, Text, Cancel } type = None;
        bool yes = false;
        QString text;
    };
    // Records the question and takes the next answer (type None when the script ran out).
    Answer take(Kind kind, const QString& caption, const QString& text);
    QString takePath(Kind kind, const QString& caption);

    std::deque<Answer> answers_;
    std::vector<Shown> shown_;
};

} // namespace vd::test
