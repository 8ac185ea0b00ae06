/*
 * Sets up, runs and tears down throwaway PostgreSQL, MariaDB and Firebird servers, driving the
 * database's own command-line programs as child processes. The first start() builds a folder,
 * picks a port, fills the data folder and optionally makes certificates; later starts reuse them,
 * so data and addresses survive a stop(). The server process is held in process_, while SQL goes
 * through a separate client process per call, which is also how start() learns that the server is
 * ready. Failing steps mostly report through fail(), which leaves the text in error_ and returns
 * false. Settings such as TLS must be chosen before the first start, because they shape what is
 * laid out on disk.
 */
#include "testserver.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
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
    // Versions are compared as numbers: as text, "9" would sort after "17". Zero doubles as "none
    // found yet".
    int newest = 0;
    const QDir versions(QStringLiteral("/usr/lib/postgresql"));
    for (const QString& name : versions.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool number = false;
        const int version = name.toInt(&number);
        // The folder alone is not enough, since it can exist without the server program in it;
        // toInt() also rejects names that are not plain numbers.
        if (number && version > newest && QFile::exists(versions.filePath(name) + QStringLiteral("/bin/postgres")))
            newest = version;
    }
    // With nothing found this gives a path under "0", where installed() then finds no programs and
    // answers false, so no separate error is needed here.
    return QStringLiteral("/usr/lib/postgresql/%1/bin/").arg(newest);
}

// Worked out once, while the program's globals are initialised, and then used for the server,
// initdb and psql alike, so that the three come from the same major version.
const QString kPgBin = findPgBin();
// Firebird gets only the first eight characters. The cut is made in initialiseFirebird(),
// runFirebird() and adminPassword(), and the three must agree or logins fail.
const QString kAdminPassword = QStringLiteral("yonetici-parolasi");
const char kServerUser[] = "nobody";
const QString kFirebirdRoot = QStringLiteral("/usr/lib/x86_64-linux-gnu/firebird/3.0");
const QString kFirebirdSecurity = QStringLiteral("/var/lib/firebird/3.0/system/security3.fdb");

// The effective user decides, since that is what governs whether chown and the change of user in
// asServerUser() are permitted.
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

// The port stays zero in the address, which asks the kernel to choose a free one; getsockname()
// then tells which. Returns 0 when the bind or the query fails. The socket is closed again before
// returning, so the port is not reserved for the caller.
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

// Unlike freeLoopbackPort() this keeps the socket open and listening. accept() is never called:
// connections complete in the kernel's queue, for which 16 is the requested length. port_ stays 0
// if a step fails, so a caller can tell by port().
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
    // A paused server still counts as running, and a stopped process does not act on SIGINT or
    // SIGTERM until it is continued. Without resume() first, stop() would wait out its 30 seconds
    // and then kill it. This happens before the members go, so the folder is removed after the
    // server has left it.
    if (running()) {
        resume();
        stop();
    }
}

bool TestServer::installed(Kind kind) {
    // Firebird's security database, copied for each server, is readable by root and its owner.
    if (kind == Kind::Firebird)
        return QFile::exists(QStringLiteral("/usr/sbin/firebird")) && QFile::exists(QStringLiteral("/usr/bin/isql-fb")) &&
               QFile::exists(kFirebirdRoot + QStringLiteral("/plugins/libEngine12.so")) &&
               QFileInfo(kFirebirdSecurity).isReadable();
    // The program that creates the data folder is checked as well as the server, because the first
    // start() needs both.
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
    // Deliberately holds no product name, so it cannot be mistaken for a real version.
    const QString unknown = QStringLiteral("(no version from --version)");
    if (!version.waitForFinished(30000))
        return unknown;
    const QString text = QString::fromUtf8(version.readAllStandardOutput());
    // Only the digits before the first dot are captured: "17.5" gives "17" and "11.8.2" gives
    // "11".
    const QRegularExpressionMatch major =
        QRegularExpression(kind == Kind::PostgreSql ? QStringLiteral("\\(PostgreSQL\\) (\\d+)") : QStringLiteral("Ver (\\d+)\\."))
            .match(text);
    if (!major.hasMatch())
        return unknown;
    return (kind == Kind::PostgreSql ? QStringLiteral("PostgreSQL ") : QStringLiteral("MariaDB ")) + major.captured(1);
}

// Returns false so that callers can record the message and leave in one statement. Each call
// replaces the previous text.
bool TestServer::fail(const QString& message) {
    error_ = message;
    return false;
}

// Because the process id stays the same across that replacement, stop() and serverProcesses() can
// signal the id QProcess reports and reach the server. The "--" keeps the command's own options
// from being read by setpriv.
QStringList TestServer::asServerUser(const QStringList& command) const {
    if (!isRoot())
        return command;
    // setpriv replaces itself with the command, so the process started is the server itself.
    return QStringList{QStringLiteral("setpriv"), QStringLiteral("--reuid=") + QLatin1String(kServerUser),
                       QStringLiteral("--regid=nogroup"), QStringLiteral("--clear-groups"), QStringLiteral("--")} +
           command;
}

// Runs one program to its end, feeding it the input, and counts only a normal exit with code 0 as
// success. Standard error is merged into the output so that the failure message carries what the
// program complained about.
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
    // Signals end of input even when nothing was written. A client reading SQL from its standard
    // input would otherwise wait for more until the time limit.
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
    // holder_ owns the folder and deletes it when replaced or destroyed. A retry after a failed
    // start() therefore begins with a new, empty one.
    holder_ = std::make_unique<QTemporaryDir>(root + QStringLiteral("/server-XXXXXX"));
    // Asks as the unprivileged user whether root can be entered: as root this process could enter
    // it regardless, so checking from here would prove nothing. On failure the first folder is
    // dropped for one in the system's temporary place.
    if (isRoot() && !runTool(asServerUser({QStringLiteral("test"), QStringLiteral("-x"), root})))
        holder_ = std::make_unique<QTemporaryDir>();
    if (!holder_->isValid())
        return fail(QStringLiteral("no folder for the server"));
    folder_ = holder_->path();
    data_ = folder_ + QStringLiteral("/data");
    QDir().mkpath(data_);
    if (isRoot()) {
        // The folders were made by root, but the server and its set-up tools run as nobody and
        // must write in them. The data folder is then closed to others, while the outer one stays
        // open for reading and entering.
        const passwd* user = ::getpwnam(kServerUser);
        if (!user)
            return fail(QStringLiteral("no user nobody"));
        if (::chown(QFile::encodeName(folder_).constData(), user->pw_uid, user->pw_gid) != 0 ||
            ::chown(QFile::encodeName(data_).constData(), user->pw_uid, user->pw_gid) != 0)
            return fail(QStringLiteral("cannot hand the data folder to nobody"));
    }
    ::chmod(QFile::encodeName(data_).constData(), 0700);
    ::chmod(QFile::encodeName(folder_).constData(), 0755);
    // Chosen once, before the Firebird configuration that contains it is written, and kept for
    // later starts. Addresses handed out by url() thus stay valid across stop() and start().
    port_ = freeLoopbackPort();

    if (kind_ == Kind::Firebird) {
        if (!initialiseFirebird())
            return false;
    } else if (kind_ == Kind::PostgreSql) {
        const QString pwfile = folder_ + QStringLiteral("/pw");
        QFile pw(pwfile);
        if (!pw.open(QIODevice::WriteOnly) || pw.write(kAdminPassword.toUtf8() + '\n') < 0)
            return fail(QStringLiteral("cannot write the password file"));
        // Closing flushes the password to disk before initdb, a separate process, reads it.
        pw.close();
        // When the tests run as root the file belongs to root while initdb runs as nobody, hence
        // the read permission for others. It is needed only until initdb has finished.
        pw.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther);
        // Password authentication applies to connections from here on, which is why run() has to
        // supply PGPASSWORD. Syncing to disk is skipped because the cluster is thrown away after
        // the tests.
        if (!runTool(asServerUser({kPgBin + QStringLiteral("initdb"), QStringLiteral("-D"), data_,
                                   QStringLiteral("-U"), QStringLiteral("postgres"), QStringLiteral("--pwfile=") + pwfile,
                                   QStringLiteral("--auth=scram-sha-256"), QStringLiteral("-E"), QStringLiteral("UTF8"),
                                   QStringLiteral("--locale=C.UTF-8"), QStringLiteral("--no-sync")})))
            return false;
        QFile::remove(pwfile);
    } else {
        // The "normal" method gives root an ordinary account without a password instead of one
        // tied to the Unix socket. run() depends on this: it logs in as root over TCP and passes
        // no password.
        if (!runTool(asServerUser({QStringLiteral("mariadb-install-db"), QStringLiteral("--no-defaults"),
                                   QStringLiteral("--datadir=") + data_, QStringLiteral("--auth-root-authentication-method=normal"),
                                   QStringLiteral("--skip-test-db"),
                                   // Its own temporary folder: servers set up side by side must
                                   // not meet in /tmp.
                                   QStringLiteral("--tmpdir=") + folder_})))
            return false;
    }
    // Certificates are made only here, so enableTls() must come before the first start(). Turned
    // on later, it would point the server at files that do not exist.
    if (tls_ && !makeCertificates())
        return false;
    // Set last, so that a set-up that failed half way is done again from the beginning by the next
    // start().
    initialised_ = true;
    return true;
}

// Used for both the set-up with isql-fb and the server itself, so that the two read the same
// configuration and security database. runFirebird() does without it, since it connects over TCP.
QStringList TestServer::firebirdEnvironment() const {
    return {QStringLiteral("FIREBIRD=") + folder_, QStringLiteral("FIREBIRD_LOCK=") + folder_ + QStringLiteral("/lock")};
}

// A root folder of its own: configuration, security database and lock files. The character
// sets' library is copied, not linked: the server finds its modules by their real path.
bool TestServer::initialiseFirebird() {
    QDir().mkpath(folder_ + QStringLiteral("/intl"));
    QDir().mkpath(folder_ + QStringLiteral("/lock"));
    // QFile::copy() and QFile::link() do not overwrite, so this relies on the folder being new.
    // The security database has to be a copy because the administrator's password is written into
    // it; the plugins and messages are only linked.
    if (!QFile::copy(kFirebirdRoot + QStringLiteral("/intl/libfbintl.so"), folder_ + QStringLiteral("/intl/libfbintl.so")) ||
        !QFile::copy(kFirebirdRoot + QStringLiteral("/intl/fbintl.conf"), folder_ + QStringLiteral("/intl/fbintl.conf")) ||
        !QFile::copy(kFirebirdRoot + QStringLiteral("/plugins.conf"), folder_ + QStringLiteral("/plugins.conf")) ||
        !QFile::copy(kFirebirdSecurity, folder_ + QStringLiteral("/security3.fdb")) ||
        !QFile::link(kFirebirdRoot + QStringLiteral("/plugins"), folder_ + QStringLiteral("/plugins")) ||
        !QFile::link(kFirebirdRoot + QStringLiteral("/firebird.msg"), folder_ + QStringLiteral("/firebird.msg")))
        return fail(QStringLiteral("cannot lay out the Firebird root in ") + folder_);
    QFile conf(folder_ + QStringLiteral("/firebird.conf"));
    // The port is part of IpcName as well, so servers running side by side do not share a local
    // channel: port 40123 gives "zolvek40123".
    QByteArray text = "SecurityDatabase = " + QFile::encodeName(folder_) +
                      "/security3.fdb\nRemoteBindAddress = 127.0.0.1\nRemoteServicePort = " +
                      QByteArray::number(port_) + "\nIpcName = zolvek" + QByteArray::number(port_) +
                      "\nServerMode = Super\nUdfAccess = None\nDefaultDbCachePages = 256\n";
    // Legacy authentication yields no session key to encrypt with, so wire encryption has to be
    // off along with it.
    if (legacyAuth_)
        text += "AuthServer = Legacy_Auth\nUserManager = Legacy_UserManager\nWireCrypt = Disabled\n";
    else
        text += "WireCrypt = Enabled\n";
    if (!conf.open(QIODevice::WriteOnly) || conf.write(text) != text.size())
        return fail(QStringLiteral("cannot write firebird.conf"));
    conf.close();
    // Opened only to create an empty file: no aliases are defined, and databases are addressed by
    // their full path.
    QFile(folder_ + QStringLiteral("/databases.conf")).open(QIODevice::WriteOnly);
    // initialise() handed over just the two folders; the files copied and written since then
    // belong to root. This must precede the isql-fb run below, which works as nobody and changes
    // the security database.
    if (isRoot() && !runTool({QStringLiteral("chown"), QStringLiteral("-R"),
                              QLatin1String(kServerUser) + QStringLiteral(":nogroup"), folder_}))
        return false;
    // The administrator's password, set in the security database before the server runs.
    return runTool(asServerUser({QStringLiteral("/usr/bin/isql-fb"), QStringLiteral("-q"), QStringLiteral("-bail"),
                                 QStringLiteral("-user"), QStringLiteral("SYSDBA")}),
                   "CREATE DATABASE '" + QFile::encodeName(data_) +
                       "/admin.fdb' DEFAULT CHARACTER SET WIN1254;\nCREATE OR ALTER USER SYSDBA PASSWORD '" +
                       kAdminPassword.left(8).toUtf8() + "';\nCOMMIT;\n",
                   firebirdEnvironment());
}

// Names without a database go to admin.fdb, created during set-up. The SQL must end with ';',
// because COMMIT is appended on a new line and would otherwise become part of the last statement.
bool TestServer::runFirebird(const QString& sql, const QString& database) {
    const QString file = data_ + QLatin1Char('/') + (database.isEmpty() ? QStringLiteral("admin") : database) +
                         QStringLiteral(".fdb");
    const QString target = QStringLiteral("127.0.0.1/%1:").arg(port_) + file;
    // The first use of a new database name creates it; later calls find the file and connect.
    // While start() is polling, admin.fdb already exists, so the probe never tries to create a
    // database.
    const QString open = QFile::exists(file) || !running()
                             ? QStringLiteral("CONNECT '%1';\n").arg(target)
                             : QStringLiteral("CREATE DATABASE '%1' DEFAULT CHARACTER SET WIN1254;\n").arg(target);
    // With -bail the client ends at the first failing statement with an error code, which
    // runTool() turns into false.
    return runTool({QStringLiteral("/usr/bin/isql-fb"), QStringLiteral("-q"), QStringLiteral("-bail"),
                    QStringLiteral("-user"), QStringLiteral("SYSDBA"), QStringLiteral("-password"),
                    kAdminPassword.left(8), QStringLiteral("-charset"), QStringLiteral("UTF8")},
                   (open + sql + QStringLiteral("\nCOMMIT;\n")).toUtf8());
}

// Three openssl runs, each needing the files of the one before: a self-signed CA, a server key
// with its signing request, and the request signed by the CA. "-nodes" leaves the keys without a
// passphrase, so the server can start unattended.
bool TestServer::makeCertificates() {
    const QString dir = folder_ + QStringLiteral("/tls");
    QDir().mkpath(dir);
    auto ssl = [&](const QStringList& args) { return runTool(QStringList{QStringLiteral("openssl")} + args); };
    const QString ca = dir + QStringLiteral("/ca");
    const QString server = dir + QStringLiteral("/server");
    QFile ext(dir + QStringLiteral("/ext"));
    ext.open(QIODevice::WriteOnly);
    // Clients that verify the host check these names, so the certificate fits a connection by name
    // as well as by address.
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
        // Not tested for null here: initialise() has already looked up the same user and given up
        // if there was none.
        const passwd* user = ::getpwnam(kServerUser);
        for (const QString& file : {server + ".key", server + ".pem", ca + ".pem"})
            if (::chown(QFile::encodeName(file).constData(), user->pw_uid, user->pw_gid) != 0)
                return fail(QStringLiteral("cannot hand the certificates to nobody"));
    }
    // PostgreSQL refuses to start with a private key that group or others can access.
    QFile::setPermissions(server + ".key", QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return true;
}

QString TestServer::adminPassword() const {
    // Legacy authentication reads no more than eight characters of a password.
    return kind_ == Kind::Firebird ? kAdminPassword.left(8) : kAdminPassword;
}

// Meaningful only after a first start with TLS on; before that folder_ is empty and no certificate
// exists.
QString TestServer::caFile() const {
    return folder_ + QStringLiteral("/tls/ca.pem");
}

// Calling it on a running server changes nothing. After a stop() it brings the same data up on the
// same port, and it returns true only once a query has succeeded.
bool TestServer::start() {
    if (running())
        return true;
    if (!initialised_ && !initialise())
        return false;
    QStringList command;
    const QString tlsDir = folder_ + QStringLiteral("/tls/");
    if (kind_ == Kind::Firebird) {
        command = asServerUser({QStringLiteral("/usr/sbin/firebird"), QStringLiteral("-p"), QString::number(port_)});
    } else if (kind_ == Kind::PostgreSql) {
        // An empty unix_socket_directories turns Unix sockets off, so the server needs no system
        // folder and is reached by TCP only. With fsync off a crash of the machine could damage
        // the data, which is acceptable for a throwaway cluster.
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
        // Socket, pid file and temporary files go into the server's own folder, so that it does
        // not collide with another MariaDB on the machine. Defaults files are ignored for the same
        // reason.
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
    if (kind_ == Kind::Firebird)
        process_->setEnvironment(QProcess::systemEnvironment() + firebirdEnvironment());
    // A file instead of a pipe: nobody reads the output while the server runs, and waitReady()
    // needs it after an early end. Appending keeps the log of earlier starts.
    process_->setStandardOutputFile(folder_ + QStringLiteral("/server.log"), QIODevice::Append);
    process_->start(command.first(), command.mid(1));
    // As root the program started is setpriv, so this does not yet prove that the server itself
    // could be run; that shows in waitReady().
    if (!process_->waitForStarted(10000))
        return fail(QStringLiteral("the server did not start"));
    return waitReady();
}

// Polls with a real query, which proves that login works and not merely that the port is open. The
// limit is tested between attempts, so a slow last attempt can run past the 60 seconds.
bool TestServer::waitReady() {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 60000) {
        if (process_->state() != QProcess::Running) {
            QFile log(folder_ + QStringLiteral("/server.log"));
            log.open(QIODevice::ReadOnly);
            return fail(QStringLiteral("the server ended: ") + QString::fromLocal8Bit(log.readAll().right(2000)));
        }
        // Failed attempts overwrite error_, and a later success does not clear it. errorString()
        // therefore tells something only after a call has returned false.
        if (run(kind_ == Kind::Firebird ? QStringLiteral("SELECT 1 FROM rdb$database;") : QStringLiteral("SELECT 1")))
            return true;
        QThread::msleep(100);
    }
    // The text of the last failed probe is joined in before fail() replaces error_.
    return fail(QStringLiteral("the server did not take connections: ") + error_);
}

bool TestServer::run(const QString& sql, const QString& database) {
    if (kind_ == Kind::Firebird)
        return runFirebird(sql, database);
    // Without ON_ERROR_STOP psql carries on after a failing statement read from standard input and
    // still exits with 0, so runTool() would report success. "-X" keeps a personal psqlrc from
    // changing the outcome.
    if (kind_ == Kind::PostgreSql)
        return runTool({kPgBin + QStringLiteral("psql"), QStringLiteral("-X"), QStringLiteral("-q"),
                        QStringLiteral("-v"), QStringLiteral("ON_ERROR_STOP=1"), QStringLiteral("-h"),
                        QStringLiteral("127.0.0.1"), QStringLiteral("-p"), QString::number(port_), QStringLiteral("-U"),
                        QStringLiteral("postgres"), QStringLiteral("-d"),
                        database.isEmpty() ? QStringLiteral("postgres") : database},
                       sql.toUtf8(), {QStringLiteral("PGPASSWORD=") + kAdminPassword, QStringLiteral("PGCONNECT_TIMEOUT=5")});
    // --no-defaults has to be the first option for the client to honour it.
    QStringList command{QStringLiteral("mariadb"), QStringLiteral("--no-defaults"), QStringLiteral("--protocol=TCP"),
                        QStringLiteral("-h127.0.0.1"), QStringLiteral("-P") + QString::number(port_),
                        QStringLiteral("-uroot"), QStringLiteral("--connect-timeout=5"),
                        QStringLiteral("--default-character-set=utf8mb4")};
    if (!database.isEmpty())
        command << database;
    return runTool(command, sql.toUtf8());
}

// The main process comes first, followed by its direct children; deeper descendants are not looked
// for. The list is a snapshot and may be out of date as soon as it is returned.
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
        // The process may have ended between the listing and this open; it is then simply left
        // out.
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray text = stat.readAll();
        // The name in parentheses may itself hold spaces or ')', so splitting starts after the
        // last one. "812 (postgres) S 790 ..." leaves "S 790 ...", where field 0 is the state and
        // field 1 the parent, 790.
        const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 1 && fields[1].toInt() == main)
            pids << pid;
    }
    return pids;
}

namespace {

// Whether every thread of the process is stopped: kill() only queues SIGSTOP, and a process
// that the scheduler has not run since, or a thread of it that has not yet joined the stop,
// may still answer a query.
bool allThreadsStopped(pid_t pid) {
    const QStringList threads =
        QDir(QStringLiteral("/proc/%1/task").arg(pid)).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    // An empty listing counts as stopped only if the process itself is gone; otherwise the answer
    // is no and pause() looks again.
    if (threads.isEmpty())
        return !QFileInfo::exists(QStringLiteral("/proc/%1").arg(pid)); // gone since it was listed
    for (const QString& tid : threads) {
        QFile stat(QStringLiteral("/proc/%1/task/%2/stat").arg(pid).arg(tid));
        if (!stat.open(QIODevice::ReadOnly))
            return false;
        const QByteArray text = stat.readAll();
        const qsizetype close = text.lastIndexOf(')');
        // The state letter stands two places after the last ')': "812 (postgres) T 790" gives 'T'.
        // Text too short to hold one becomes '?', which counts as not stopped.
        const char state = close >= 0 && close + 2 < text.size() ? text[close + 2] : '?';
        // Z and X: a process that has ended answers nothing either.
        if (state != 'T' && state != 't' && state != 'Z' && state != 'X')
            return false;
    }
    return true;
}

} // namespace

bool TestServer::pause() {
    // The server first, so that it forks no more; then its children. Done when a fresh list of
    // the server's processes holds none that is not stopped in every thread: a child the server
    // was forking while a list was read turns up in the next one (it starts without the signal).
    QList<pid_t> signalled;
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 30000) {
        // For example, the first pass lists 790 and 812 and signals both. If 812 has not stopped
        // yet, the next pass may list 790, 812 and a newly forked 815; only 815 is signalled then,
        // and a pass that finds all three stopped ends the loop.
        const QList<pid_t> processes = serverProcesses();
        if (processes.isEmpty())
            return false;
        bool allStopped = true;
        for (const pid_t pid : processes) {
            if (!signalled.contains(pid)) {
                ::kill(pid, SIGSTOP);
                signalled << pid;
            }
            // The && skips further thread checks once one process is still moving, but the signal
            // above is sent regardless, so no process waits for another pass to get it.
            allStopped = allStopped && allThreadsStopped(pid);
        }
        if (allStopped)
            return true;
        QThread::msleep(2);
    }
    return fail(QStringLiteral("the server's processes did not all stop"));
}

// Each process is continued individually, as pause() stopped them individually. SIGCONT does
// nothing to stop a process that is already running. False means that there was no running server.
bool TestServer::resume() {
    const QList<pid_t> pids = serverProcesses();
    for (const pid_t pid : pids)
        ::kill(pid, SIGCONT);
    return !pids.isEmpty();
}

// Also true for a paused server, since QProcess counts a process stopped by a signal as running.
bool TestServer::running() const {
    return process_ && process_->state() == QProcess::Running;
}

// Data folder and port are kept, so start() can follow. A paused server should be resumed first,
// or the request goes unanswered until the 30 seconds are over and the process is killed.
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
    if (kind_ == Kind::Firebird) {
        QString text = QStringLiteral("firebird://%1@%2:%3/%4/%5.fdb").arg(user, host).arg(port_).arg(data_, database);
        return options.isEmpty() ? text : text + QLatin1Char('?') + options;
    }
    QString text = (kind_ == Kind::PostgreSql ? QStringLiteral("postgresql://") : QStringLiteral("mysql://")) + user +
                   QLatin1Char('@') + host + QLatin1Char(':') + QString::number(port_) + QLatin1Char('/') + database;
    if (!options.isEmpty())
        text += QLatin1Char('?') + options;
    return text;
}

QString TestServer::odbcLocation(const QString& user, const QString& database, const QString& options,
                                 const QString& host) const {
    // The full qualification is required: inside the class the plain name finds this member and
    // hides the free function.
    return zolvek::testsupport::odbcLocation(kind_, port_, user, database, options, host);
}

namespace {

// Debian has no ODBC driver for Firebird.
QString odbcDriverName(TestServer::Kind kind) {
    // These must match the section names in /etc/odbcinst.ini letter for letter, since
    // odbcDriverInstalled() searches for them. A null name marks a kind without a driver.
    return kind == TestServer::Kind::PostgreSql ? QStringLiteral("PostgreSQL Unicode")
           : kind == TestServer::Kind::MariaDb  ? QStringLiteral("MariaDB Unicode")
                                                : QString();
}

} // namespace

QString odbcLocation(TestServer::Kind kind, int port, const QString& user, const QString& database,
                     const QString& options, const QString& host) {
    // Each arg() call fills the lowest numbered places left, so the order of the three calls
    // matters: driver and host, then port, then database and user. No password is included.
    QString text = QStringLiteral("odbc:Driver={%1};Server=%2;Port=%3;Database=%4;UID=%5")
                       .arg(odbcDriverName(kind), host)
                       .arg(port)
                       .arg(database, user);
    if (!options.isEmpty())
        text += QLatin1Char(';') + options;
    return text;
}

bool odbcDriverInstalled(TestServer::Kind kind) {
    QFile registry(QStringLiteral("/etc/odbcinst.ini"));
    // The name is tested first: for a kind without a driver the search would otherwise be for
    // "[]". Finding the section shows that the driver is registered, not that its library can be
    // loaded.
    return !odbcDriverName(kind).isEmpty() && registry.open(QIODevice::ReadOnly) &&
           registry.readAll().contains((QLatin1Char('[') + odbcDriverName(kind) + QLatin1Char(']')).toUtf8());
}

} // namespace zolvek::testsupport
