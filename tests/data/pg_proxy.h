#pragma once

#include <QString>
#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <functional>
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace vd::test {

// A relay between the program and the PostgreSQL test server on a loopback
// port of its own, which breaks connections at the moment a test chooses: at
// the next COMMIT (before the server sees it, or after the server has done it
// but before the answer reaches the program), all at once, or by refusing new
// connections for a while, as a server that restarts or a network that drops
// would. The program connects to 127.0.0.1:port() with sslmode=disable, so
// the relay can read the messages it passes on.
class PgProxy {
public:
    enum class AtCommit {
        Pass,       // COMMIT goes through
        DropBefore, // the connection breaks before the server sees COMMIT
        DropAnswer, // the server commits, the answer is lost with the connection
    };

    PgProxy(const QString& host, int port) : targetPort_(port) {
        ::inet_pton(AF_INET, host.toLatin1().constData(), &target_);
        listen();
        thread_ = std::thread([this] { loop(); });
    }
    ~PgProxy() {
        stop_ = true;
        thread_.join();
        for (Pair& pair : pairs_)
            closePair(pair);
        if (listener_ >= 0)
            ::close(listener_);
    }
    PgProxy(const PgProxy&) = delete;
    PgProxy& operator=(const PgProxy&) = delete;

    int port() const { return port_.load(); }

    // What happens at the next COMMIT; `then` runs in the relay's thread
    // after the server has answered and before the connection breaks.
    void atNextCommit(AtCommit what, std::function<void()> then = {}) {
        std::lock_guard lock(mutex_);
        atCommit_ = what;
        then_ = std::move(then);
    }
    // Breaks every connection now.
    void dropAll() { dropAll_ = true; }
    // While refusing, connections are turned away as by a server that is down.
    void refuse(bool refusing) { refusing_ = refusing; }
    int connectionsAccepted() const { return accepted_; }

private:
    struct Pair {
        int client = -1;
        int server = -1;
        bool started = false;      // past the untyped start-up messages
        std::vector<char> pending; // from the client, not yet a whole message
    };

    void listen() {
        listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const int yes = 1;
        ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(static_cast<uint16_t>(port_.load()));
        ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(listener_, 16);
        socklen_t length = sizeof address;
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
    }

    int connectToServer() const {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr = target_;
        address.sin_port = htons(static_cast<uint16_t>(targetPort_));
        if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            ::close(fd);
            return -1;
        }
        return fd;
    }

    static void closePair(Pair& pair) {
        for (int* fd : {&pair.client, &pair.server}) {
            if (*fd >= 0) {
                ::shutdown(*fd, SHUT_RDWR);
                ::close(*fd);
            }
            *fd = -1;
        }
    }

    static bool sendAll(int fd, const char* data, std::size_t size) {
        while (size > 0) {
            const ssize_t sent = ::send(fd, data, size, MSG_NOSIGNAL);
            if (sent <= 0)
                return false;
            data += sent;
            size -= std::size_t(sent);
        }
        return true;
    }

    static quint32 bigEndian(const char* p) {
        quint32 value = 0;
        std::memcpy(&value, p, 4);
        return ntohl(value);
    }

    // Passes on the whole messages the client has sent so far; false when the
    // pair was broken on purpose or failed.
    bool relayFromClient(Pair& pair) {
        std::vector<char>& data = pair.pending;
        std::size_t at = 0;
        bool alive = true;
        while (alive) {
            const std::size_t left = data.size() - at;
            const std::size_t header = pair.started ? 5 : 4;
            if (left < header)
                break;
            const std::size_t length = bigEndian(&data[at + header - 4]) + (pair.started ? 1 : 0);
            if (left < length)
                break;
            const char* message = &data[at];
            if (!pair.started) {
                // SSLRequest and GSSENCRequest come before the start-up message.
                const quint32 code = length >= 8 ? bigEndian(message + 4) : 0;
                pair.started = code != 80877103 && code != 80877104;
                alive = sendAll(pair.server, message, length);
            } else if (message[0] == 'Q' && std::strcmp(message + 5, "COMMIT") == 0) {
                alive = atCommit(pair, message, length);
            } else {
                alive = sendAll(pair.server, message, length);
            }
            at += length;
        }
        data.erase(data.begin(), data.begin() + std::ptrdiff_t(at));
        return alive;
    }

    bool atCommit(Pair& pair, const char* message, std::size_t length) {
        AtCommit what;
        std::function<void()> then;
        {
            std::lock_guard lock(mutex_);
            what = std::exchange(atCommit_, AtCommit::Pass);
            then = std::exchange(then_, {});
        }
        if (what == AtCommit::Pass)
            return sendAll(pair.server, message, length);
        if (what == AtCommit::DropAnswer) {
            sendAll(pair.server, message, length);
            // The server's answer means COMMIT is done; it goes nowhere.
            pollfd answer{pair.server, POLLIN, 0};
            if (::poll(&answer, 1, 10'000) == 1) {
                char discard[4096];
                [[maybe_unused]] const ssize_t got = ::recv(pair.server, discard, sizeof discard, 0);
            }
        }
        if (then)
            then();
        closePair(pair);
        return false;
    }

    void loop() {
        bool listening = true;
        while (!stop_) {
            if (dropAll_.exchange(false))
                for (Pair& pair : pairs_)
                    closePair(pair);
            if (refusing_ && listening) {
                ::close(listener_);
                listener_ = -1;
                listening = false;
                for (Pair& pair : pairs_)
                    closePair(pair);
            } else if (!refusing_ && !listening) {
                listen();
                listening = true;
            }
            std::erase_if(pairs_, [](const Pair& pair) { return pair.client < 0; });

            std::vector<pollfd> watched;
            if (listening)
                watched.push_back({listener_, POLLIN, 0});
            for (const Pair& pair : pairs_) {
                watched.push_back({pair.client, POLLIN, 0});
                watched.push_back({pair.server, POLLIN, 0});
            }
            if (::poll(watched.data(), watched.size(), 20) <= 0)
                continue;
            std::size_t index = 0;
            if (listening && (watched[index++].revents & POLLIN)) {
                const int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
                const int server = client >= 0 ? connectToServer() : -1;
                if (server >= 0) {
                    pairs_.push_back({client, server, false, {}});
                    ++accepted_;
                } else if (client >= 0) {
                    ::close(client);
                }
            }
            const std::size_t count = (watched.size() - index) / 2;
            for (std::size_t i = 0; i < count; ++i) {
                Pair& pair = pairs_[i];
                const pollfd& fromClient = watched[index + 2 * i];
                const pollfd& fromServer = watched[index + 2 * i + 1];
                char buffer[16384];
                if (pair.client >= 0 && (fromServer.revents & (POLLIN | POLLHUP | POLLERR))) {
                    const ssize_t got = ::recv(pair.server, buffer, sizeof buffer, 0);
                    if (got <= 0 || !sendAll(pair.client, buffer, std::size_t(got)))
                        closePair(pair);
                }
                if (pair.client >= 0 && (fromClient.revents & (POLLIN | POLLHUP | POLLERR))) {
                    const ssize_t got = ::recv(pair.client, buffer, sizeof buffer, 0);
                    if (got <= 0) {
                        closePair(pair);
                        continue;
                    }
                    pair.pending.insert(pair.pending.end(), buffer, buffer + got);
                    if (!relayFromClient(pair))
                        closePair(pair);
                }
            }
        }
    }

    in_addr target_{};
    int targetPort_;
    std::atomic<int> port_{0};
    int listener_ = -1;
    std::vector<Pair> pairs_; // used by the relay's thread only
    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> dropAll_{false};
    std::atomic<bool> refusing_{false};
    std::atomic<int> accepted_{0};
    std::mutex mutex_;
    AtCommit atCommit_ = AtCommit::Pass;
    std::function<void()> then_;
};

} // namespace vd::test
