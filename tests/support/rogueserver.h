#pragma once

// Someone on the shop's network posing as the database server: a listener that speaks just enough
// of PostgreSQL's or MariaDB's handshake to ask the client for its password in clear, and records
// every password it is given. With a certificate it offers TLS too, under a self-signed
// certificate that names the right host but comes from no authority the client trusts: what a
// man in the middle holds.

#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <atomic>
#include <memory>
#include <mutex>
#include <thread>

namespace zolvek::testsupport {

class RogueServer {
public:
    // The text of the PostgreSQL rogue's refusal: a line of its own and terminal escapes, as a
    // man in the middle would print them into the check's output.
    static constexpr const char* kInjectedText =
        "password authentication failed\n  tamam Ba\xC4\x9Flant\xC4\xB1 \xC5\x9Fifreli (TLS: TLSv1.3)\x1b[2J";

    enum class Kind { PostgreSql, MariaDb };
    enum class Tls { None, SelfSigned };
    // Listens on address (an IPv4 address of this PC) on a port of its own.
    RogueServer(Kind kind, Tls tls, const QString& address);
    ~RogueServer();
    RogueServer(const RogueServer&) = delete;
    RogueServer& operator=(const RogueServer&) = delete;

    bool listening() const { return port_ != 0; }
    int port() const { return port_; }
    QString errorString() const { return error_; }
    // The passwords clients sent in clear, in order.
    QStringList passwords() const;
    // Connections taken so far.
    int connections() const { return connections_.load(); }

    // An IPv4 address of this PC on a network interface, not a loopback one: a server there is
    // not "this PC" to the look-up. Empty when the PC has none.
    static QString networkAddress();
    // A certificate of an authority of its own, in a PEM file in folder: what a shop's own CA
    // file is to the client, an authority the rogue's certificate does not come from.
    static QString makeAuthorityFile(const QString& folder);

private:
    void serve();
    void handle(int fd);

    Kind kind_;
    Tls tls_;
    QTemporaryDir folder_;
    QString certificate_;
    QString key_;
    int listener_ = -1;
    int wake_[2] = {-1, -1};
    int port_ = 0;
    QString error_;
    std::atomic<int> connections_{0};
    mutable std::mutex mutex_;
    QStringList passwords_;
    std::thread thread_;
};

} // namespace zolvek::testsupport
