#pragma once

#include "sales/escpos_writer.h"

#include <QByteArray>
#include <QString>
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <atomic>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace vd::test {

// A receipt printer on 127.0.0.1, in a thread of its own since sending blocks
// the caller: it answers the paper query with `status` (or stays silent) and
// keeps every byte it gets until the sender hangs up.
class LoopbackPrinter {
public:
    static constexpr int kSilent = -1;

    // The port is left at zero, so the kernel picks a free one; `getsockname` then reads that port
    // back into `address`.
    explicit LoopbackPrinter(int status) : status_(status) {
        listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
            ::listen(listener_, 1) != 0 ||
            ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size) != 0)
            ADD_FAILURE() << "no loopback port";
        port_ = ntohs(address.sin_port);
        // The thread starts last, so `serve` sees `listener_` and `port_` already set.
        thread_ = std::thread([this] { serve(); });
    }
    ~LoopbackPrinter() {
        stop_ = true;
        if (thread_.joinable())
            thread_.join();
        ::close(listener_);
    }

    QString address() const { return QStringLiteral("127.0.0.1:%1").arg(port_); }
    // What arrived; call after the sender is done.
    QByteArray received() {
        stop_ = true;
        if (thread_.joinable())
            thread_.join();
        return received_;
    }

private:
    void serve() {
        pollfd listening{listener_, POLLIN, 0};
        // Polls in 50 ms slices so that setting `stop_` is noticed within about 50 ms, even when
        // nobody connects.
        while (!stop_ && ::poll(&listening, 1, 50) == 0) {
        }
        // A connection already waiting is still served, even after `stop_` is set.
        if (stop_ && !(listening.revents & POLLIN))
            return;
        const int peer = ::accept(listener_, nullptr, nullptr);
        pollfd reading{peer, POLLIN, 0};
        bool answered = false;
        for (;;) {
            const int ready = ::poll(&reading, 1, 50);
            // A timeout ends the loop only once `stop_` is set. Until then, silence from the
            // sender keeps the connection open.
            if (ready == 0) {
                if (stop_)
                    break;
                continue;
            }
            char buffer[4096];
            const ssize_t n = ::read(peer, buffer, sizeof buffer);
            // Zero means the sender hung up. Below zero is a read error.
            if (n <= 0)
                break;
            received_.append(buffer, n);
            // Answers at most once, and only when the bytes collected so far begin with the paper
            // query. The query may arrive split across several reads.
            if (!answered && status_ != kSilent && received_.startsWith(escpos::kPaperStatusQuery)) {
                const char byte = char(status_);
                answered = ::write(peer, &byte, 1) == 1;
            }
        }
        ::close(peer);
    }

    int status_;
    int listener_ = -1;
    quint16 port_ = 0;
    std::atomic<bool> stop_{false};
    std::thread thread_;
    QByteArray received_;
};

} // namespace vd::test
