/*
 * Checks that runAction returns false and shows exactly one critical message captioned 错误 when the
 * action throws a DbError, a std::exception or some other value. It also checks that runAction
 * returns true and shows nothing on success, and that it catches an exception thrown by the
 * prompter itself while it reports.
 */
#include "ui/action_guard.h"

#include "data/db_error.h"
#include "support/scripted_prompter.h"

#include <functional>
#include <gtest/gtest.h>
#include <stdexcept>

namespace vd::test {
namespace {

struct Failure {
    const char* name;
    std::function<void()> action;
    const char* shown;
};

// Prints the case name, so the test listing and gtest's output show it rather than a byte dump of
// the struct.
void PrintTo(const Failure& f, std::ostream* os) {
    *os << f.name;
}

class ActionGuard : public ::testing::TestWithParam<Failure> {};

TEST_P(ActionGuard, ShowsOneShortErrorAndStopsTheException) {
    ScriptedPrompter prompter;
    bool ran = false;
    EXPECT_FALSE(runAction(prompter, [&] {
        ran = true;
        GetParam().action();
    }));
    EXPECT_TRUE(ran);
    // ASSERT rather than EXPECT, because the checks below read front() and need exactly one shown
    // message.
    ASSERT_EQ(prompter.texts(), QStringList{QString::fromUtf8(GetParam().shown)});
    EXPECT_EQ(prompter.shown().front().caption, QStringLiteral("错误"));
    EXPECT_EQ(prompter.shown().front().icon, Prompter::Icon::Critical);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ActionGuard,
    ::testing::Values(
        // The statement and anything bound to it stay in the log.
        Failure{"DatabaseFailure",
                [] {
                    // The expected box text is only the first argument; the statement in the
                    // second argument must not appear in the box.
                    throw DbError(QStringLiteral("database is locked"),
                                  QStringLiteral("database is locked\nStatement: UPDATE admin SET pass = ?"));
                },
                "database is locked"},
        Failure{"OtherException", [] { throw std::runtime_error("无法写入文件"); }, "无法写入文件"},
        Failure{"AnythingElse", [] { throw 42; }, "操作未能完成：发生了未知错误"}),
    [](const ::testing::TestParamInfo<Failure>& info) { return std::string(info.param.name); });

TEST(ActionGuardSuccess, ShowsNothing) {
    ScriptedPrompter prompter;
    EXPECT_TRUE(runAction(prompter, [] {}));
    EXPECT_TRUE(prompter.shown().empty());
}

// A prompter that cannot show anything either.
class BrokenPrompter final : public Prompter {
public:
    void message(const QString&, const QString&, Icon) override { throw std::runtime_error("no display"); }
    bool confirm(const QString&, const QString&) override { return false; }
    std::optional<QString> input(const QString&, const QString&, const QString&, bool) override { return {}; }
    QString openFile(const QString&, const QString&, const QString&) override { return {}; }
    QString saveFile(const QString&, const QString&, const QString&) override { return {}; }
    QString folder(const QString&, const QString&) override { return {}; }
};

TEST(ActionGuardSuccess, AFailingMessageBoxDoesNotEscapeEither) {
    BrokenPrompter prompter;
    // This passes only if runAction also catches what message() throws while it reports the first
    // error.
    EXPECT_FALSE(runAction(prompter, [] { throw DbError(QStringLiteral("disk I/O error")); }));
}

} // namespace
} // namespace vd::test
