#include "data/writer_queue.h"

#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <thread>
#include <unistd.h>

namespace vd {

namespace {

using std::chrono::milliseconds;
using std::chrono::steady_clock;

// Byte 0 guards the ticket counter (bytes 0..7); tickets hold one byte each
// from kSlots on. More writers than kSlots queued at once would share bytes.
constexpr long long kCounterLock = 0;
constexpr long long kSlots = 4096;

long long slotOf(quint64 ticket) {
    return kSlots + static_cast<long long>(ticket % kSlots);
}

} // namespace

std::unique_ptr<WriterQueue> WriterQueue::open(const QString& databaseFile) {
    const QByteArray path = QFile::encodeName(databaseFile + QStringLiteral("-queue"));
    const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0)
        return nullptr;
    return std::unique_ptr<WriterQueue>(new WriterQueue(fd));
}

WriterQueue::~WriterQueue() {
    leave();
    ::close(fd_);
}

bool WriterQueue::lock(long long offset, bool wait) {
    struct flock range {};
    range.l_type = F_WRLCK;
    range.l_whence = SEEK_SET;
    range.l_start = offset;
    range.l_len = 1;
    while (::fcntl(fd_, wait ? F_OFD_SETLKW : F_OFD_SETLK, &range) != 0)
        if (errno != EINTR)
            return false;
    return true;
}

void WriterQueue::unlock(long long offset) {
    struct flock range {};
    range.l_type = F_UNLCK;
    range.l_whence = SEEK_SET;
    range.l_start = offset;
    range.l_len = 1;
    ::fcntl(fd_, F_OFD_SETLK, &range);
}

bool WriterQueue::enter(steady_clock::time_point deadline, const Waiting& waiting) {
    return takeTicket() && waitForTurn(deadline, waiting);
}

bool WriterQueue::takeTicket() {
    leave();
    // Take the next ticket and hold its byte, under the counter's lock (held
    // for a few system calls only).
    if (!lock(kCounterLock, true))
        return false;
    quint64 ticket = 0;
    if (::pread(fd_, &ticket, sizeof ticket, 0) != sizeof ticket)
        ticket = 0;
    const quint64 next = ticket + 1;
    const bool written = ::pwrite(fd_, &next, sizeof next, 0) == sizeof next;
    // A byte already held means the counter was reset under a queued writer:
    // go on without a turn rather than wait behind it.
    const bool queued = written && lock(slotOf(ticket), false);
    unlock(kCounterLock);
    if (!queued)
        return false;
    slot_ = slotOf(ticket);
    before_ = slotOf(ticket - 1);
    return true;
}

bool WriterQueue::waitForTurn(steady_clock::time_point deadline, const Waiting& waiting) {
    if (slot_ < 0)
        return false;
    // Our turn comes when the writer before us has let go of its byte.
    const steady_clock::time_point start = steady_clock::now();
    steady_clock::time_point noticed = start;
    while (!lock(before_, false)) {
        const steady_clock::time_point now = steady_clock::now();
        if (now >= deadline)
            return false;
        if (waiting && now - start >= milliseconds(250) && now - noticed >= milliseconds(250)) {
            noticed = now;
            waiting(std::chrono::duration_cast<milliseconds>(now - start));
        }
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    unlock(before_);
    return true;
}

void WriterQueue::leave() {
    if (slot_ < 0)
        return;
    unlock(slot_);
    slot_ = -1;
}

} // namespace vd
