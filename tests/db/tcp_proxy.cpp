/*
 * Relays loopback connections to the database server and breaks one of them at a chosen client
 * message. One thread accepts connections and gives each a relay thread, which splits the client's
 * bytes into whole protocol messages and offers them to the armed match. Until a match, server
 * bytes pass through unparsed; after a forwarded match they are parsed and dropped up to
 * ReadyForQuery. The match, its flags and the thread list are shared under the mutex, while the
 * stop, refuse and cut flags are atomics that the loops check at least about every 50 ms when
 * idle.
 */
#include "tests/db/tcp_proxy.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>

namespace uji {

namespace {

// Protocol integers are in network byte order and may start at any offset, hence the memcpy. The
// caller must have checked that four bytes are there.
std::uint32_t readInt32(const std::string& buf, std::size_t at) {
    std::uint32_t v;
    std::memcpy(&v, buf.data() + at, 4);
    return ntohl(v);
}

// send() may take only part of the data, so it repeats until all is gone. MSG_NOSIGNAL turns a
// closed peer into a false result; otherwise SIGPIPE could end the whole test program.
bool sendAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL);
        if (n <= 0) return false;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// Reads what is there into `buf`; false when the peer closed or failed.
bool receive(int fd, std::string& buf) {
    char chunk[65536];
    const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
    if (n <= 0) return false;
    buf.append(chunk, static_cast<std::size_t>(n));
    return true;
}

// The caller owns the returned descriptor; -1 means there is none to close.
int connectTo(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<std::uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// These codes stand where a start-up message carries its protocol version, so the second four
// bytes tell the requests apart from a real start-up.
constexpr std::uint32_t kSslRequest = 80877103;
constexpr std::uint32_t kGssRequest = 80877104;

}  // namespace

TcpProxy::TcpProxy(int serverPort) : serverPort_(serverPort) {
    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    // The port stays 0, which lets the kernel choose a free one; getsockname then writes the
    // chosen port back into `a`.
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    if (::bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(listener_, 64) != 0 ||
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &len) != 0)
        throw std::runtime_error("the proxy cannot listen");
    port_ = ntohs(a.sin_port);
    // Started last, because the loop uses listener_ at once.
    acceptor_ = std::thread([this] { acceptLoop(); });
}

TcpProxy::~TcpProxy() {
    stopping_ = true;
    // Once the acceptor has ended no relay can be added, so the list taken below is complete.
    acceptor_.join();
    ::close(listener_);
    std::vector<std::thread> relays;
    {
        std::lock_guard lock(mu_);
        // The threads are joined outside the lock: a relay may be waiting for mu_ in takeMatch,
        // and joining it while holding mu_ would never return.
        relays.swap(relays_);
    }
    for (auto& t : relays) t.join();
}

void TcpProxy::cutAt(Match matches, bool forward, bool away) {
    // One lock for all three, so a relay cannot pair a new match with the flags of the old one.
    std::lock_guard lock(mu_);
    match_ = std::move(matches);
    forward_ = forward;
    away_ = away;
}

TcpProxy::Match TcpProxy::query(std::string text) {
    return [text](char type, std::string_view body) { return type == 'Q' && body.substr(0, text.size()) == text; };
}

TcpProxy::Match TcpProxy::bind(std::string name, int nth) {
    // std::function copies its target, so the count lives behind a shared pointer and all copies
    // of the match go on with the same number.
    auto seen = std::make_shared<int>(0);
    return [name, nth, seen](char type, std::string_view body) {
        // Bind: the portal's name, then the statement's, each ending in NUL.
        if (type != 'B') return false;
        const std::size_t portalEnd = body.find('\0');
        if (portalEnd == std::string_view::npos) return false;
        // Takes one byte more than the name to include its NUL, so "ab" does not match a statement
        // called "abc". With an unnamed portal the body starts with NUL: portalEnd is 0 and the
        // statement begins at 1.
        const std::string_view statement = body.substr(portalEnd + 1, name.size() + 1);
        // The count goes up only when the name matches. With nth = 2 the first such Bind gives
        // false and the second true. takeMatch calls this under mu_, so relays cannot race on it.
        return statement == std::string_view(name.c_str(), name.size() + 1) && ++*seen == nth;
    };
}

bool TcpProxy::takeMatch(char type, std::string_view body, bool& forward, bool& away) {
    std::lock_guard lock(mu_);
    if (!match_ || !match_(type, body)) return false;
    // Disarmed under the same lock that tested it, so two connections cannot both take one moment.
    match_ = nullptr;
    forward = forward_;
    away = away_;
    return true;
}

void TcpProxy::acceptLoop() {
    while (!stopping_) {
        pollfd p{listener_, POLLIN, 0};
        if (::poll(&p, 1, 50) <= 0) continue;
        const int client = ::accept(listener_, nullptr, nullptr);
        if (client < 0) continue;
        // Accepted and then closed, so the client sees its connection drop instead of waiting in
        // the listen queue.
        if (refuse_) {
            ::close(client);
            continue;
        }
        std::lock_guard lock(mu_);
        relays_.emplace_back([this, client] { relay(client); });
    }
}

void TcpProxy::relay(int client) {
    const int server = connectTo(serverPort_);
    if (server < 0) {
        ::close(client);
        return;
    }
    std::string fromClient;   // bytes not yet forwarded, read into whole messages
    bool started = false;     // past the start-up message
    bool swallowing = false;  // the server's answer is being thrown away
    std::string fromServer;
    bool away = false;  // the server goes away at the cut
    bool open = true;
    // Checking refuse_ here is what ends connections already open when refusing is switched on.
    while (open && !stopping_ && !refuse_) {
        pollfd p[2] = {{client, POLLIN, 0}, {server, POLLIN, 0}};
        if (::poll(p, 2, 50) <= 0) continue;
        // Any event counts, hang-up and error included; the read that follows then reports the
        // closed peer.
        if (p[1].revents) {
            if (!swallowing) {
                std::string buf;
                open = receive(server, buf) && sendAll(client, buf.data(), buf.size());
            } else {
                open = receive(server, fromServer);
                // Typed messages from the moment on; the answer ends with 'Z'.
                std::size_t at = 0;
                while (open && fromServer.size() >= at + 5) {
                    const std::uint32_t len = readInt32(fromServer, at + 1);
                    // The length counts itself but not the type byte, so a message takes 1 + len
                    // bytes. A ReadyForQuery has length 5 and takes 6.
                    if (fromServer.size() < at + 1 + len) break;
                    if (fromServer[at] == 'Z') {
                        // Set before cut_, so a test that sees cut() return true already finds new
                        // connections refused.
                        if (away) refuse_ = true;
                        cut_ = true;
                        open = false;
                    }
                    at += 1 + len;
                }
                fromServer.erase(0, at);
            }
        }
        if (open && swallowing && p[0].revents) {
            // Whatever the client sends after the moment (a late Sync) goes on.
            std::string buf;
            open = receive(client, buf) && sendAll(server, buf.data(), buf.size());
        } else if (open && p[0].revents) {
            open = receive(client, fromClient);
            std::size_t at = 0;
            while (open) {
                // The start-up message has no type byte: its length comes first and covers the
                // whole message.
                if (!started) {
                    if (fromClient.size() < at + 4) break;
                    const std::uint32_t len = readInt32(fromClient, at);
                    if (fromClient.size() < at + len) break;
                    const std::uint32_t code = len >= 8 ? readInt32(fromClient, at + 4) : 0;
                    if (code == kSslRequest || code == kGssRequest) {
                        // A single "N" declines encryption. `started` stays false because the
                        // client next sends another untyped message, its real start-up.
                        open = sendAll(client, "N", 1);
                    } else {
                        open = sendAll(server, fromClient.data() + at, len);
                        started = true;
                    }
                    at += len;
                    continue;
                }
                if (fromClient.size() < at + 5) break;
                const std::uint32_t len = readInt32(fromClient, at + 1);
                if (fromClient.size() < at + 1 + len) break;
                bool forward = true;
                // The body leaves out the type byte and the length. For 'Q' with "COMMIT" and its
                // NUL, len is 11, the body 7 bytes and the message 12.
                if (takeMatch(fromClient[at], std::string_view(fromClient).substr(at + 5, len - 4), forward, away)) {
                    if (!forward) {
                        if (away) refuse_ = true;
                        cut_ = true;
                        // Earlier messages from the same read have already been sent; this one and
                        // those after it are dropped with the connection.
                        open = false;
                        break;
                    }
                    // The moment and whatever came with it (Execute, Sync).
                    open = sendAll(server, fromClient.data() + at, fromClient.size() - at);
                    at = fromClient.size();
                    swallowing = true;
                    break;
                }
                open = sendAll(server, fromClient.data() + at, 1 + len);
                at += 1 + len;
            }
            // Keeps an incomplete message at the front, to be finished by the next read.
            fromClient.erase(0, std::min(at, fromClient.size()));
        }
    }
    ::close(client);
    ::close(server);
}

}  // namespace uji
