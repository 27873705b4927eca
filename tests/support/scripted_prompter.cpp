/*
 * Answers prompts from one queue of scripted answers shared by every kind of question; each
 * prompt, messages included, is appended to shown_, and take() pops the front answer for each
 * confirm, input and file or folder question. Messages never take an answer. An answer of the
 * wrong type adds a failure but still yields a result: No, nullopt or an empty path. Answers left
 * over when the prompter is destroyed fail the test, with the questions that were asked listed.
 */
#include "scripted_prompter.h"

#include <gtest/gtest.h>

namespace vd::test {

namespace {

const char* kindName(ScriptedPrompter::Kind kind) {
    switch (kind) {
    case ScriptedPrompter::Kind::Message:
        return "message";
    case ScriptedPrompter::Kind::Confirm:
        return "confirmation";
    case ScriptedPrompter::Kind::Input:
        return "input box";
    case ScriptedPrompter::Kind::OpenFile:
        return "open-file dialog";
    case ScriptedPrompter::Kind::SaveFile:
        return "save-file dialog";
    case ScriptedPrompter::Kind::Folder:
        return "folder dialog";
    }
    // Reached only for a Kind value outside the named enumerators, since every named one returns
    // above.
    return "?";
}

} // namespace

ScriptedPrompter::~ScriptedPrompter() {
    // A test that failed already has said what went wrong.
    if (answers_.empty() || ::testing::Test::HasFailure())
        return;
    // Only questions are listed, because messages never take an answer and so cannot explain a
    // leftover one.
    std::string asked;
    for (const Shown& s : shown_)
        if (s.kind != Kind::Message)
            asked += std::string("\n  ") + kindName(s.kind) + ": " + s.text.toStdString();
    ADD_FAILURE() << answers_.size() << " scripted answer(s) never asked for; the questions asked were:"
                  << (asked.empty() ? std::string("\n  (none)") : asked);
}

ScriptedPrompter& ScriptedPrompter::yes() {
    answers_.push_back({Answer::YesNo, true, {}});
    return *this;
}

ScriptedPrompter& ScriptedPrompter::no() {
    answers_.push_back({Answer::YesNo, false, {}});
    return *this;
}

ScriptedPrompter& ScriptedPrompter::answer(const QString& text) {
    answers_.push_back({Answer::Text, false, text});
    return *this;
}

ScriptedPrompter& ScriptedPrompter::cancel() {
    answers_.push_back({Answer::Cancel, false, {}});
    return *this;
}

QStringList ScriptedPrompter::texts() const {
    QStringList out;
    for (const Shown& s : shown_)
        out << s.text;
    return out;
}

QString ScriptedPrompter::last() const {
    return shown_.empty() ? QString() : shown_.back().text;
}

ScriptedPrompter::Answer ScriptedPrompter::take(Kind kind, const QString& caption, const QString& text) {
    // The question is recorded, with the Question icon, before the answer is looked up, so it
    // appears in texts() even when the script has run out.
    shown_.push_back({kind, caption, text, Icon::Question});
    if (answers_.empty()) {
        ADD_FAILURE() << "unscripted question: " << caption.toStdString() << " / " << text.toStdString();
        // A default Answer has type None, which confirm turns into false, input into nullopt and
        // takePath into an empty path.
        return {};
    }
    Answer a = answers_.front();
    answers_.pop_front();
    return a;
}

void ScriptedPrompter::message(const QString& caption, const QString& text, Icon icon) {
    shown_.push_back({Kind::Message, caption, text, icon});
}

bool ScriptedPrompter::confirm(const QString& caption, const QString& text) {
    const Answer a = take(Kind::Confirm, caption, text);
    if (a.type == Answer::Text)
        ADD_FAILURE() << "confirmation answered with text: " << text.toStdString();
    // Any answer but yes(), whether no(), cancel(), text or none at all, reads as No.
    return a.type == Answer::YesNo && a.yes;
}

std::optional<QString> ScriptedPrompter::input(const QString& caption, const QString& label, const QString&,
                                               bool) {
    const Answer a = take(Kind::Input, caption, label);
    if (a.type == Answer::YesNo)
        ADD_FAILURE() << "input box answered with yes/no: " << label.toStdString();
    if (a.type != Answer::Text)
        return std::nullopt;
    return a.text;
}

QString ScriptedPrompter::takePath(Kind kind, const QString& caption) {
    // The caption doubles as the recorded text, so texts() shows a file or folder dialog by its
    // caption.
    const Answer a = take(kind, caption, caption);
    if (a.type == Answer::YesNo)
        ADD_FAILURE() << "file dialog answered with yes/no: " << caption.toStdString();
    // cancel(), no() or a missing answer gives an empty path.
    return a.type == Answer::Text ? a.text : QString();
}

QString ScriptedPrompter::openFile(const QString& caption, const QString&, const QString&) {
    return takePath(Kind::OpenFile, caption);
}

QString ScriptedPrompter::saveFile(const QString& caption, const QString&, const QString&) {
    return takePath(Kind::SaveFile, caption);
}

QString ScriptedPrompter::folder(const QString& caption, const QString&) {
    return takePath(Kind::Folder, caption);
}

} // namespace vd::test
