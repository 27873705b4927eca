#include "data/writer_queue.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace vd::test {
namespace {

using std::chrono::steady_clock;

class WriterQueueTest : public ::testing::Test {
protected:
    std::unique_ptr<WriterQueue> writer() {
        auto queue = WriterQueue::open(QDir(dir_.path()).filePath(QStringLiteral("syslib.db")));
        EXPECT_TRUE(queue);
        return queue;
    }
    // A deadline already passed: looks once whether it is our turn.
    static steady_clock::time_point now() { return steady_clock::now(); }

private:
    QTemporaryDir dir_;
};

TEST_F(WriterQueueTest, TurnsFollowTheOrderOfArrival) {
    auto a = writer();
    auto b = writer();
    auto c = writer();
    ASSERT_TRUE(a->enter(now()));
    ASSERT_TRUE(b->takeTicket());
    ASSERT_TRUE(c->takeTicket());
    EXPECT_FALSE(c->waitForTurn(now()));
    EXPECT_FALSE(b->waitForTurn(now()));
    a->leave();
    EXPECT_FALSE(c->waitForTurn(now())); // b came first
    EXPECT_TRUE(b->waitForTurn(now()));
    // The one who just left queues up behind c.
    ASSERT_TRUE(a->takeTicket());
    b->leave();
    EXPECT_FALSE(a->waitForTurn(now()));
    EXPECT_TRUE(c->waitForTurn(now()));
    c->leave();
    EXPECT_TRUE(a->waitForTurn(now()));
}

// A writer that goes away (its program ended or was killed: the kernel drops
// its locks with its open file) gives up its place.
TEST_F(WriterQueueTest, WriterThatGoesAwayLeavesTheQueue) {
    auto a = writer();
    auto b = writer();
    ASSERT_TRUE(a->enter(now()));
    ASSERT_TRUE(b->takeTicket());
    EXPECT_FALSE(b->waitForTurn(now()));
    a.reset();
    EXPECT_TRUE(b->waitForTurn(now()));
}

TEST_F(WriterQueueTest, WaitingIsToldAndEndsAtTheDeadline) {
    auto a = writer();
    auto b = writer();
    ASSERT_TRUE(a->enter(now()));
    std::vector<std::chrono::milliseconds> told;
    EXPECT_FALSE(b->enter(now() + std::chrono::milliseconds(600),
                          [&](std::chrono::milliseconds waited) { told.push_back(waited); }));
    ASSERT_FALSE(told.empty());
    EXPECT_GE(told.front(), std::chrono::milliseconds(250));
}

TEST_F(WriterQueueTest, FolderWithoutWriteAccessHasNoQueue) {
    EXPECT_FALSE(WriterQueue::open(QStringLiteral("/proc/vipdesk-no-such-folder/syslib.db")));
}

} // namespace
} // namespace vd::test
