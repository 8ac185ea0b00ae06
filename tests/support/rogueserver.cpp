#include "rogueserver.h"

#include <QFile>
#include <QHostAddress>
#include <QNetworkInterface>
#include <QProcess>
#include <QSslCertificate>
#include <QSslKey>
#include <QSslSocket>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace zolvek::testsupport {

namespace {

constexpr int kWaitMs = 5000;

// One client's connection: plain bytes on the socket, then, once TLS is asked for and given,
// through a TLS session on it.
class Channel {
public:
    explicit Channel(int fd) : fd_(fd) {}
    ~Channel() {
        if (tls_)
            tls_->close();
        else
            ::close(fd_);
    }

    bool startTls(const QString& certificate, const QString& key) {
        QFile c(certificate), k(key);
        if (!c.open(QIODevice::ReadOnly) || !k.open(QIODevice::ReadOnly))
            return false;
        tls_ = std::make_unique<QSslSocket>();
        if (!tls_->setSocketDescriptor(fd_))
            return false;
        tls_->setLocalCertificate(QSslCertificate(c.readAll(), QSsl::Pem));
        tls_->setPrivateKey(QSslKey(k.readAll(), QSsl::Ec, QSsl::Pem));
        tls_->setPeerVerifyMode(QSslSocket::VerifyNone);
        tls_->startServerEncryption();
        return tls_->waitForEncrypted(kWaitMs);
    }

    // Exactly size bytes; empty when the client closed or went quiet.
    QByteArray read(qsizetype size) {
        QByteArray out;
        while (out.size() < size) {
            if (tls_) {
                if (tls_->bytesAvailable() == 0 && !tls_->waitForReadyRead(kWaitMs))
                    return {};
                out += tls_->read(size - out.size());
                continue;
            }
            pollfd entry{fd_, POLLIN, 0};
            if (::poll(&entry, 1, kWaitMs) <= 0)
                return {};
            char buffer[4096];
            const ssize_t n = ::recv(fd_, buffer, std::min<std::size_t>(sizeof buffer, std::size_t(size - out.size())), 0);
            if (n <= 0)
                return {};
            out.append(buffer, n);
        }
        return out;
    }

    void write(const QByteArray& bytes) {
        if (tls_) {
            tls_->write(bytes);
            tls_->waitForBytesWritten(kWaitMs);
            return;
        }
        for (qsizetype done = 0; done < bytes.size();) {
            const ssize_t n = ::send(fd_, bytes.constData() + done, std::size_t(bytes.size() - done), MSG_NOSIGNAL);
            if (n <= 0)
                return;
            done += n;
        }
    }

private:
    int fd_;
    std::unique_ptr<QSslSocket> tls_;
};

quint32 bigEndian(const QByteArray& b, qsizetype at) {
    return quint32(quint8(b[at])) << 24 | quint32(quint8(b[at + 1])) << 16 | quint32(quint8(b[at + 2])) << 8 |
           quint8(b[at + 3]);
}

QByteArray bigEndian(quint32 v) {
    const char bytes[] = {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
    return QByteArray(bytes, 4);
}

// A PostgreSQL message: type, length, body.
QByteArray pgMessage(char type, const QByteArray& body) {
    return type + bigEndian(quint32(body.size() + 4)) + body;
}

// A MariaDB packet: 3-byte length, sequence number, payload.
QByteArray myPacket(quint8 sequence, const QByteArray& payload) {
    const int n = int(payload.size());
    const char head[] = {char(n), char(n >> 8), char(n >> 16), char(sequence)};
    return QByteArray(head, 4) + payload;
}

struct MyRead {
    quint8 sequence = 0;
    QByteArray payload;
    bool ok = false;
};

MyRead readMyPacket(Channel& channel) {
    const QByteArray head = channel.read(4);
    if (head.size() != 4)
        return {};
    const int n = quint8(head[0]) | quint8(head[1]) << 8 | quint8(head[2]) << 16;
    MyRead packet{quint8(head[3]), n ? channel.read(n) : QByteArray(), true};
    packet.ok = packet.payload.size() == n;
    return packet;
}

// A new EC key at keyFile and a self-signed certificate for subject at certificateFile, valid
// a day; extra goes to openssl req as it stands.
bool selfSigned(const QString& subject, const QString& keyFile, const QString& certificateFile,
                const QStringList& extra = {}) {
    return QProcess::execute(QStringLiteral("openssl"),
                             QStringList{QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                                         QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
                                         QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes"),
                                         QStringLiteral("-days"), QStringLiteral("1"), QStringLiteral("-subj"),
                                         subject, QStringLiteral("-keyout"), keyFile, QStringLiteral("-out"),
                                         certificateFile} +
                                 extra) == 0;
}

} // namespace

RogueServer::RogueServer(Kind kind, Tls tls, const QString& address) : kind_(kind), tls_(tls) {
    if (tls_ == Tls::SelfSigned) {
        certificate_ = folder_.filePath(QStringLiteral("rogue.pem"));
        key_ = folder_.filePath(QStringLiteral("rogue.key"));
        // The right name and address; only the authority is wrong.
        const bool made = selfSigned(QStringLiteral("/CN=") + address, key_, certificate_,
                                     {QStringLiteral("-addext"), QStringLiteral("subjectAltName=IP:") + address});
        if (!made) {
            error_ = QStringLiteral("openssl could not make the rogue's certificate");
            return;
        }
    }
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in where{};
    where.sin_family = AF_INET;
    socklen_t size = sizeof where;
    if (::inet_pton(AF_INET, address.toLatin1().constData(), &where.sin_addr) != 1 ||
        ::bind(listener_, reinterpret_cast<sockaddr*>(&where), sizeof where) != 0 || ::listen(listener_, 16) != 0 ||
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&where), &size) != 0 || ::pipe(wake_) != 0) {
        error_ = QStringLiteral("cannot listen on ") + address;
        return;
    }
    port_ = ntohs(where.sin_port);
    thread_ = std::thread([this] { serve(); });
}

RogueServer::~RogueServer() {
    if (thread_.joinable()) {
        const char stop = 0;
        (void)!::write(wake_[1], &stop, 1);
        thread_.join();
    }
    for (const int fd : {listener_, wake_[0], wake_[1]})
        if (fd >= 0)
            ::close(fd);
}

QStringList RogueServer::passwords() const {
    const std::lock_guard lock(mutex_);
    return passwords_;
}

void RogueServer::serve() {
    for (;;) {
        pollfd entries[2] = {{listener_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
        if (::poll(entries, 2, -1) < 0 || entries[1].revents != 0)
            return;
        const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0)
            continue;
        ++connections_;
        handle(fd);
    }
}

void RogueServer::handle(int fd) {
    Channel channel(fd);
    QByteArray password;
    if (kind_ == Kind::PostgreSql) {
        // Startup packets: SSLRequest and GSSENCRequest answered first, then the startup itself.
        for (;;) {
            const QByteArray length = channel.read(4);
            if (length.size() != 4)
                return;
            const QByteArray body = channel.read(qsizetype(bigEndian(length, 0)) - 4);
            if (body.size() < 4)
                return;
            const quint32 code = bigEndian(body, 0);
            if (code == 80877103 && tls_ == Tls::SelfSigned) { // SSLRequest
                channel.write("S");
                if (!channel.startTls(certificate_, key_))
                    return;
                continue;
            }
            if (code == 80877103 || code == 80877104) { // no TLS, no GSS encryption
                channel.write("N");
                continue;
            }
            break;
        }
        channel.write(pgMessage('R', bigEndian(3))); // AuthenticationCleartextPassword
        const QByteArray type = channel.read(1);
        const QByteArray length = channel.read(4);
        if (type != "p" || length.size() != 4)
            return;
        password = channel.read(qsizetype(bigEndian(length, 0)) - 4);
        if (password.endsWith('\0'))
            password.chop(1);
        channel.write(pgMessage('E', QByteArray("SFATAL\0C28P01\0M", 15) + kInjectedText + QByteArray("\0\0", 2)));
    } else {
        // Protocol 41, secure connection, plugin auth and length-encoded auth data; TLS if given.
        quint32 caps = 0x0001 | 0x0008 | 0x0200 | 0x2000 | 0x8000 | 0x80000 | 0x200000;
        if (tls_ == Tls::SelfSigned)
            caps |= 0x0800;
        QByteArray greeting;
        greeting += char(10);
        greeting += QByteArray("5.5.5-10.11.0-MariaDB", 22);
        greeting += QByteArray("\x01\0\0\0", 4);
        greeting += QByteArray("abcdefgh\0", 9);
        greeting += char(caps & 0xFF);
        greeting += char((caps >> 8) & 0xFF);
        greeting += char(45); // utf8mb4
        greeting += QByteArray("\x02\0", 2);
        greeting += char((caps >> 16) & 0xFF);
        greeting += char((caps >> 24) & 0xFF);
        greeting += char(21);
        greeting += QByteArray(10, '\0');
        greeting += QByteArray("ijklmnopqrst\0", 13);
        greeting += QByteArray("mysql_native_password\0", 22);
        channel.write(myPacket(0, greeting));
        MyRead reply = readMyPacket(channel);
        if (!reply.ok || reply.payload.size() < 4)
            return;
        const quint32 clientCaps = quint8(reply.payload[0]) | quint8(reply.payload[1]) << 8 |
                                   quint8(reply.payload[2]) << 16 | quint32(quint8(reply.payload[3])) << 24;
        if ((clientCaps & 0x0800) && reply.payload.size() == 32) {
            if (!channel.startTls(certificate_, key_))
                return;
            reply = readMyPacket(channel);
            if (!reply.ok)
                return;
        }
        // Whatever the client answered, ask for the password as it is.
        channel.write(myPacket(quint8(reply.sequence + 1), QByteArray("\xFEmysql_clear_password\0", 22)));
        const MyRead answer = readMyPacket(channel);
        if (!answer.ok)
            return;
        password = answer.payload;
        if (password.endsWith('\0'))
            password.chop(1);
        channel.write(myPacket(quint8(answer.sequence + 1),
                               QByteArray("\xFF\x15\x04#28000Access denied")));
    }
    const std::lock_guard lock(mutex_);
    passwords_ << QString::fromUtf8(password);
}

QString RogueServer::networkAddress() {
    for (const QNetworkInterface& interface : QNetworkInterface::allInterfaces()) {
        if (!(interface.flags() & QNetworkInterface::IsUp) || (interface.flags() & QNetworkInterface::IsLoopBack))
            continue;
        for (const QNetworkAddressEntry& entry : interface.addressEntries())
            if (entry.ip().protocol() == QAbstractSocket::IPv4Protocol && !entry.ip().isLoopback())
                return entry.ip().toString();
    }
    return QString();
}

QString RogueServer::makeAuthorityFile(const QString& folder) {
    const QString path = folder + QStringLiteral("/shop-ca.pem");
    return selfSigned(QStringLiteral("/CN=shop CA"), folder + QStringLiteral("/shop-ca.key"), path) ? path : QString();
}

} // namespace zolvek::testsupport
