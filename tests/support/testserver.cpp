#include "testserver.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>
#include <arpa/inet.h>
#include <csignal>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/socket.h>
#include <unistd.h>

namespace zolvek::testsupport {

namespace {

// The newest PostgreSQL of the machine: Debian keeps each major version in a folder of its own
// (15 in Debian 12, 17 in Debian 13).
QString findPgBin() {
    int newest = 0;
    const QDir versions(QStringLiteral("/usr/lib/postgresql"));
    for (const QString& name : versions.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool number = false;
        const int version = name.toInt(&number);
        if (number && version > newest && QFile::exists(versions.filePath(name) + QStringLiteral("/bin/postgres")))
            newest = version;
    }
    return QStringLiteral("/usr/lib/postgresql/%1/bin/").arg(newest);
}

const QString kPgBin = findPgBin();
const QString kAdminPassword = QStringLiteral("yonetici-parolasi");
const char kServerUser[] = "nobody";

bool isRoot() {
    return ::geteuid() == 0;
}

QString serverRoot() {
#ifdef ZOLVEK_TEST_SERVER_ROOT
    return QStringLiteral(ZOLVEK_TEST_SERVER_ROOT);
#else
    return QDir::tempPath();
#endif
}

} // namespace

int freeLoopbackPort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    int port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) == 0)
        port = ntohs(address.sin_port);
    ::close(fd);
    return port;
}

SilentListener::SilentListener() {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    if (::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 && ::listen(fd_, 16) == 0 &&
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &size) == 0)
        port_ = ntohs(address.sin_port);
}

SilentListener::~SilentListener() {
    if (fd_ >= 0)
        ::close(fd_);
}

TestServer::TestServer(Kind kind) : kind_(kind) {}

TestServer::~TestServer() {
    if (running()) {
        resume();
        stop();
    }
}

bool TestServer::installed(Kind kind) {
    return kind == Kind::PostgreSql
               ? QFile::exists(kPgBin + QStringLiteral("postgres")) && QFile::exists(kPgBin + QStringLiteral("initdb"))
               : QFile::exists(QStringLiteral("/usr/sbin/mariadbd")) &&
                     QFile::exists(QStringLiteral("/usr/bin/mariadb-install-db"));
}

QString TestServer::productName(Kind kind) {
    // "postgres (PostgreSQL) 17.5 (Debian 17.5-1)", "mariadbd  Ver 11.8.2-MariaDB-1 from Debian ...".
    QProcess version;
    version.start(kind == Kind::PostgreSql ? kPgBin + QStringLiteral("postgres") : QStringLiteral("/usr/sbin/mariadbd"),
                  {QStringLiteral("--version")});
    const QString unknown = QStringLiteral("(no version from --version)");
    if (!version.waitForFinished(30000))
        return unknown;
    const QString text = QString::fromUtf8(version.readAllStandardOutput());
    const QRegularExpressionMatch major =
        QRegularExpression(kind == Kind::PostgreSql ? QStringLiteral("\\(PostgreSQL\\) (\\d+)") : QStringLiteral("Ver (\\d+)\\."))
            .match(text);
    if (!major.hasMatch())
        return unknown;
    return (kind == Kind::PostgreSql ? QStringLiteral("PostgreSQL ") : QStringLiteral("MariaDB ")) + major.captured(1);
}

bool TestServer::fail(const QString& message) {
    error_ = message;
    return false;
}

QStringList TestServer::asServerUser(const QStringList& command) const {
    if (!isRoot())
        return command;
    // setpriv replaces itself with the command, so the process started is the server itself.
    return QStringList{QStringLiteral("setpriv"), QStringLiteral("--reuid=") + QLatin1String(kServerUser),
                       QStringLiteral("--regid=nogroup"), QStringLiteral("--clear-groups"), QStringLiteral("--")} +
           command;
}

bool TestServer::runTool(const QStringList& command, const QByteArray& input, const QStringList& environment) {
    QProcess tool;
    tool.setProcessChannelMode(QProcess::MergedChannels);
    if (!environment.isEmpty())
        tool.setEnvironment(QProcess::systemEnvironment() + environment);
    tool.start(command.first(), command.mid(1));
    if (!tool.waitForStarted(10000))
        return fail(command.first() + QStringLiteral(" did not start"));
    if (!input.isEmpty())
        tool.write(input);
    tool.closeWriteChannel();
    if (!tool.waitForFinished(120000) || tool.exitStatus() != QProcess::NormalExit || tool.exitCode() != 0)
        return fail(command.join(QLatin1Char(' ')) + QStringLiteral(" failed: ") +
                    QString::fromLocal8Bit(tool.readAll()));
    return true;
}

bool TestServer::initialise() {
    // Under the build tree when the server's user can reach it, else a temporary folder.
    const QString root = serverRoot();
    QDir().mkpath(root);
    holder_ = std::make_unique<QTemporaryDir>(root + QStringLiteral("/server-XXXXXX"));
    if (isRoot() && !runTool(asServerUser({QStringLiteral("test"), QStringLiteral("-x"), root})))
        holder_ = std::make_unique<QTemporaryDir>();
    if (!holder_->isValid())
        return fail(QStringLiteral("no folder for the server"));
    folder_ = holder_->path();
    data_ = folder_ + QStringLiteral("/data");
    QDir().mkpath(data_);
    if (isRoot()) {
        const passwd* user = ::getpwnam(kServerUser);
        if (!user)
            return fail(QStringLiteral("no user nobody"));
        if (::chown(QFile::encodeName(folder_).constData(), user->pw_uid, user->pw_gid) != 0 ||
            ::chown(QFile::encodeName(data_).constData(), user->pw_uid, user->pw_gid) != 0)
            return fail(QStringLiteral("cannot hand the data folder to nobody"));
    }
    ::chmod(QFile::encodeName(data_).constData(), 0700);
    ::chmod(QFile::encodeName(folder_).constData(), 0755);
    port_ = freeLoopbackPort();

    if (kind_ == Kind::PostgreSql) {
        const QString pwfile = folder_ + QStringLiteral("/pw");
        QFile pw(pwfile);
        if (!pw.open(QIODevice::WriteOnly) || pw.write(kAdminPassword.toUtf8() + '\n') < 0)
            return fail(QStringLiteral("cannot write the password file"));
        pw.close();
        pw.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther);
        if (!runTool(asServerUser({kPgBin + QStringLiteral("initdb"), QStringLiteral("-D"), data_,
                                   QStringLiteral("-U"), QStringLiteral("postgres"), QStringLiteral("--pwfile=") + pwfile,
                                   QStringLiteral("--auth=scram-sha-256"), QStringLiteral("-E"), QStringLiteral("UTF8"),
                                   QStringLiteral("--locale=C.UTF-8"), QStringLiteral("--no-sync")})))
            return false;
        QFile::remove(pwfile);
    } else {
        if (!runTool(asServerUser({QStringLiteral("mariadb-install-db"), QStringLiteral("--no-defaults"),
                                   QStringLiteral("--datadir=") + data_, QStringLiteral("--auth-root-authentication-method=normal"),
                                   QStringLiteral("--skip-test-db"),
                                   // Its own temporary folder: servers set up side by side must
                                   // not meet in /tmp.
                                   QStringLiteral("--tmpdir=") + folder_})))
            return false;
    }
    if (tls_ && !makeCertificates())
        return false;
    initialised_ = true;
    return true;
}

bool TestServer::makeCertificates() {
    const QString dir = folder_ + QStringLiteral("/tls");
    QDir().mkpath(dir);
    auto ssl = [&](const QStringList& args) { return runTool(QStringList{QStringLiteral("openssl")} + args); };
    const QString ca = dir + QStringLiteral("/ca");
    const QString server = dir + QStringLiteral("/server");
    QFile ext(dir + QStringLiteral("/ext"));
    ext.open(QIODevice::WriteOnly);
    ext.write("subjectAltName=DNS:localhost,IP:127.0.0.1\n");
    ext.close();
    if (!ssl({"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-subj", "/CN=zolvek test CA",
              "-keyout", ca + ".key", "-out", ca + ".pem"}) ||
        !ssl({"req", "-newkey", "rsa:2048", "-nodes", "-subj", "/CN=localhost", "-keyout", server + ".key", "-out",
              server + ".csr"}) ||
        !ssl({"x509", "-req", "-in", server + ".csr", "-CA", ca + ".pem", "-CAkey", ca + ".key", "-CAcreateserial",
              "-days", "2", "-extfile", dir + "/ext", "-out", server + ".pem"}))
        return false;
    if (isRoot()) {
        const passwd* user = ::getpwnam(kServerUser);
        for (const QString& file : {server + ".key", server + ".pem", ca + ".pem"})
            if (::chown(QFile::encodeName(file).constData(), user->pw_uid, user->pw_gid) != 0)
                return fail(QStringLiteral("cannot hand the certificates to nobody"));
    }
    QFile::setPermissions(server + ".key", QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return true;
}

QString TestServer::caFile() const {
    return folder_ + QStringLiteral("/tls/ca.pem");
}

bool TestServer::start() {
    if (running())
        return true;
    if (!initialised_ && !initialise())
        return false;
    QStringList command;
    const QString tlsDir = folder_ + QStringLiteral("/tls/");
    if (kind_ == Kind::PostgreSql) {
        command = {kPgBin + QStringLiteral("postgres"), QStringLiteral("-D"), data_, QStringLiteral("-p"),
                   QString::number(port_), QStringLiteral("-c"), QStringLiteral("listen_addresses=127.0.0.1,127.0.0.2"),
                   QStringLiteral("-c"), QStringLiteral("unix_socket_directories="), QStringLiteral("-c"),
                   QStringLiteral("fsync=off"), QStringLiteral("-c"), QStringLiteral("max_connections=40"),
                   QStringLiteral("-c"), QStringLiteral("shared_buffers=32MB")};
        if (tls_)
            command << QStringLiteral("-c") << QStringLiteral("ssl=on") << QStringLiteral("-c")
                    << QStringLiteral("ssl_cert_file=") + tlsDir + QStringLiteral("server.pem") << QStringLiteral("-c")
                    << QStringLiteral("ssl_key_file=") + tlsDir + QStringLiteral("server.key");
        command = asServerUser(command);
    } else {
        command = asServerUser({QStringLiteral("/usr/sbin/mariadbd"), QStringLiteral("--no-defaults"),
                                QStringLiteral("--datadir=") + data_, QStringLiteral("--port=") + QString::number(port_),
                                QStringLiteral("--bind-address=127.0.0.1"),
                                QStringLiteral("--socket=") + folder_ + QStringLiteral("/my.sock"),
                                QStringLiteral("--pid-file=") + folder_ + QStringLiteral("/my.pid"),
                                QStringLiteral("--skip-name-resolve"), QStringLiteral("--innodb-flush-log-at-trx-commit=0"),
                                QStringLiteral("--skip-log-bin"), QStringLiteral("--tmpdir=") + folder_, QStringLiteral("--innodb-buffer-pool-size=64M")});
        // Without TLS the server offers none: MariaDB 11 would otherwise make a certificate of its own.
        if (!tls_)
            command << QStringLiteral("--skip-ssl");
        if (tls_)
            command << QStringLiteral("--ssl-cert=") + tlsDir + QStringLiteral("server.pem")
                    << QStringLiteral("--ssl-key=") + tlsDir + QStringLiteral("server.key")
                    << QStringLiteral("--ssl-ca=") + tlsDir + QStringLiteral("ca.pem");
    }
    process_ = std::make_unique<QProcess>();
    process_->setProcessChannelMode(QProcess::MergedChannels);
    process_->setStandardOutputFile(folder_ + QStringLiteral("/server.log"), QIODevice::Append);
    process_->start(command.first(), command.mid(1));
    if (!process_->waitForStarted(10000))
        return fail(QStringLiteral("the server did not start"));
    return waitReady();
}

bool TestServer::waitReady() {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 60000) {
        if (process_->state() != QProcess::Running) {
            QFile log(folder_ + QStringLiteral("/server.log"));
            log.open(QIODevice::ReadOnly);
            return fail(QStringLiteral("the server ended: ") + QString::fromLocal8Bit(log.readAll().right(2000)));
        }
        if (run(QStringLiteral("SELECT 1")))
            return true;
        QThread::msleep(100);
    }
    return fail(QStringLiteral("the server did not take connections: ") + error_);
}

bool TestServer::run(const QString& sql, const QString& database) {
    if (kind_ == Kind::PostgreSql)
        return runTool({kPgBin + QStringLiteral("psql"), QStringLiteral("-X"), QStringLiteral("-q"),
                        QStringLiteral("-v"), QStringLiteral("ON_ERROR_STOP=1"), QStringLiteral("-h"),
                        QStringLiteral("127.0.0.1"), QStringLiteral("-p"), QString::number(port_), QStringLiteral("-U"),
                        QStringLiteral("postgres"), QStringLiteral("-d"),
                        database.isEmpty() ? QStringLiteral("postgres") : database},
                       sql.toUtf8(), {QStringLiteral("PGPASSWORD=") + kAdminPassword, QStringLiteral("PGCONNECT_TIMEOUT=5")});
    QStringList command{QStringLiteral("mariadb"), QStringLiteral("--no-defaults"), QStringLiteral("--protocol=TCP"),
                        QStringLiteral("-h127.0.0.1"), QStringLiteral("-P") + QString::number(port_),
                        QStringLiteral("-uroot"), QStringLiteral("--connect-timeout=5"),
                        QStringLiteral("--default-character-set=utf8mb4")};
    if (!database.isEmpty())
        command << database;
    return runTool(command, sql.toUtf8());
}

QList<pid_t> TestServer::serverProcesses() const {
    QList<pid_t> pids;
    if (!process_ || process_->state() != QProcess::Running)
        return pids;
    const pid_t main = pid_t(process_->processId());
    pids << main;
    // PostgreSQL serves each connection from a process of its own, a child of the first.
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool number = false;
        const pid_t pid = entry.toInt(&number);
        if (!number)
            continue;
        QFile stat(QStringLiteral("/proc/%1/stat").arg(entry));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray text = stat.readAll();
        const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 1 && fields[1].toInt() == main)
            pids << pid;
    }
    return pids;
}

bool TestServer::pause() {
    // The server first, so that it forks no more; then its children, again until no new one
    // turns up (one may have been forked while the first list was read).
    QList<pid_t> stopped;
    for (int round = 0; round < 5; ++round) {
        bool more = false;
        for (const pid_t pid : serverProcesses()) {
            if (stopped.contains(pid))
                continue;
            ::kill(pid, SIGSTOP);
            stopped << pid;
            more = true;
        }
        if (!more)
            break;
    }
    return !stopped.isEmpty();
}

bool TestServer::resume() {
    const QList<pid_t> pids = serverProcesses();
    for (const pid_t pid : pids)
        ::kill(pid, SIGCONT);
    return !pids.isEmpty();
}

bool TestServer::running() const {
    return process_ && process_->state() == QProcess::Running;
}

bool TestServer::stop() {
    if (!running())
        return true;
    // PostgreSQL's fast shutdown is SIGINT (SIGTERM waits for the clients to leave); MariaDB's
    // is SIGTERM.
    ::kill(pid_t(process_->processId()), kind_ == Kind::PostgreSql ? SIGINT : SIGTERM);
    if (!process_->waitForFinished(30000)) {
        process_->kill();
        process_->waitForFinished(5000);
    }
    process_.reset();
    return true;
}

QString TestServer::url(const QString& user, const QString& database, const QString& options,
                        const QString& host) const {
    QString text = (kind_ == Kind::PostgreSql ? QStringLiteral("postgresql://") : QStringLiteral("mysql://")) + user +
                   QLatin1Char('@') + host + QLatin1Char(':') + QString::number(port_) + QLatin1Char('/') + database;
    if (!options.isEmpty())
        text += QLatin1Char('?') + options;
    return text;
}

} // namespace zolvek::testsupport
