#pragma once

#include <QString>
#include <chrono>
#include <functional>
#include <memory>

namespace vd {

// First come, first served among the programs that write to one SQLite file.
//
// SQLite admits one writer at a time but does not queue the others: each
// polls the lock, and whoever polls first after a commit wins. Under load one
// counter can lose that race for seconds. The queue hands out turns in order
// of arrival: each writer takes a ticket and waits until the writer with the
// ticket before it has left.
//
// The queue lives in a small file beside the database ("<database>-queue"):
// a ticket counter, and one byte-range lock per ticket that its writer holds
// from taking the ticket until it leaves. The locks are the kernel's, tied to
// the open file, so a writer that dies leaves the queue by itself. The queue
// only orders writers; SQLite's own lock still keeps them apart, so a writer
// that gave up its turn, or a program that does not queue, is merely unfair.
class WriterQueue {
public:
    using Waiting = std::function<void(std::chrono::milliseconds waited)>;

    // The queue of a database file; null when its file cannot be opened (a
    // read-only folder, for instance): writers then just poll SQLite's lock.
    static std::unique_ptr<WriterQueue> open(const QString& databaseFile);
    ~WriterQueue();
    WriterQueue(const WriterQueue&) = delete;
    WriterQueue& operator=(const WriterQueue&) = delete;

    // Takes a ticket and waits for this writer's turn until `deadline`,
    // telling `waiting` how long it has waited about four times a second from
    // a quarter of a second on. False when the deadline passed first or the
    // queue could not be used; the writer then goes on without its turn, but
    // keeps its place until it leaves.
    bool enter(std::chrono::steady_clock::time_point deadline, const Waiting& waiting = {});
    // Leaves the queue (after COMMIT or ROLLBACK); the next writer's turn.
    void leave();

    // The two halves of enter(): join the end of the queue (false when that
    // failed), then wait for the turn.
    bool takeTicket();
    bool waitForTurn(std::chrono::steady_clock::time_point deadline, const Waiting& waiting = {});

private:
    explicit WriterQueue(int fd) : fd_(fd) {}
    bool lock(long long offset, bool wait);
    void unlock(long long offset);

    int fd_;
    long long slot_ = -1;   // the byte this writer holds while queued or writing
    long long before_ = -1; // the byte of the writer before it
};

} // namespace vd
