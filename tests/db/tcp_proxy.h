// A TCP proxy between the program and the test server that loses the
// network at a chosen moment of the PostgreSQL protocol: the chosen
// statement is forwarded and the server's answer read and thrown away (the
// server acted, the client never hears), or the connection is cut before the
// statement leaves. New connections can be refused meanwhile, as a server
// that stays away. The client is told the server takes no SSL, so the
// protocol can be read.
#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <string_view>
#include <thread>
#include <vector>

namespace uji {

class TcpProxy {
public:
    // A client message: its type byte and its body.
    using Match = std::function<bool(char type, std::string_view body)>;

    // Listens on a free loopback port and forwards to 127.0.0.1:serverPort.
    explicit TcpProxy(int serverPort);
    ~TcpProxy();
    TcpProxy(const TcpProxy&) = delete;
    TcpProxy& operator=(const TcpProxy&) = delete;

    int port() const { return port_; }

    // The next client message `matches` (counting from now) is the moment:
    // with `forward`, it goes to the server with what came along with it
    // and the server's answer up to ReadyForQuery is dropped; without, it
    // never leaves. Either way that connection is then cut; with `away`,
    // every connection is, and new ones are refused until refuse(false).
    void cutAt(Match matches, bool forward = true, bool away = false);
    // Whether the cut happened.
    bool cut() const { return cut_; }
    // While set, every connection is closed, new ones at once.
    void refuse(bool on) { refuse_ = on; }

    // A simple-protocol statement whose text starts with `text` ("COMMIT").
    static Match query(std::string text);
    // The `nth` (1 = next) binding of the prepared statement named `name`.
    static Match bind(std::string name, int nth = 1);

private:
    void acceptLoop();
    void relay(int client);
    // Takes the moment's match if `type`/`body` is it (once).
    bool takeMatch(char type, std::string_view body, bool& forward, bool& away);

    int listener_ = -1;
    int port_ = 0;
    int serverPort_;
    std::atomic<bool> stopping_{false};
    std::atomic<bool> refuse_{false};
    std::atomic<bool> cut_{false};
    std::mutex mu_;
    Match match_;  // under mu_
    bool forward_ = true;
    bool away_ = false;
    std::thread acceptor_;
    std::vector<std::thread> relays_;  // under mu_
};

}  // namespace uji
