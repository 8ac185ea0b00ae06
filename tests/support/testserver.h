#pragma once

// A private PostgreSQL, MariaDB or Firebird server for one test run, from the Debian packages: its data
// folder under the build tree (or, when the unprivileged user cannot reach the build tree, a
// temporary folder), its own port on 127.0.0.1, and, when the tests run as root, run as the
// unprivileged user nobody. Stopped and removed when the object goes.

#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>
#include <sys/types.h>

class QProcess;

namespace zolvek::testsupport {

class TestServer {
public:
    enum class Kind { PostgreSql, MariaDb, Firebird };
    explicit TestServer(Kind kind);
    ~TestServer();
    TestServer(const TestServer&) = delete;
    TestServer& operator=(const TestServer&) = delete;

    // Whether the server's programs are installed (and, for Firebird, its security database
    // readable: as root); the tests skip, saying so, when not.
    static bool installed(Kind kind);
    // The server's name and major version as its own program gives them: "PostgreSQL 17",
    // "MariaDB 11"; a text no server prints when it cannot be told.
    static QString productName(Kind kind);

    // Creates the data folder at the first start. Waits until the server takes connections.
    bool start();
    bool stop();
    // SIGSTOP and SIGCONT to the server and its processes: a server that takes no more steps.
    // pause() returns once every thread of every one of them is seen stopped.
    bool pause();
    bool resume();
    bool running() const;

    // SQL run by the server's own client as its administrator; statements separated by ';'.
    bool run(const QString& sql, const QString& database = QString());
    // Also with TLS: a certificate for localhost signed by a CA of its own (caFile()).
    void enableTls(bool on) { tls_ = on; }
    QString caFile() const;
    // Firebird only: configured as a 2.5 server is, legacy authentication and no wire
    // encryption. Set before the first start.
    void enableLegacyAuth(bool on) { legacyAuth_ = on; }

    int port() const { return port_; }
    // The administrator's password (PostgreSQL's postgres, Firebird's SYSDBA).
    QString adminPassword() const;
    Kind kind() const { return kind_; }
    // postgresql://USER@127.0.0.1:PORT/DATABASE[?OPTIONS], mysql://..., or for Firebird
    // firebird://USER@127.0.0.1:PORT//PATH/DATABASE.fdb (the file that run() creates).
    QString url(const QString& user, const QString& database, const QString& options = QString(),
                const QString& host = QStringLiteral("127.0.0.1")) const;
    // The same database as an ODBC source through the server's driver (odbcLocation() below).
    QString odbcLocation(const QString& user, const QString& database, const QString& options = QString(),
                         const QString& host = QStringLiteral("127.0.0.1")) const;
    QString errorString() const { return error_; }

private:
    bool fail(const QString& message);
    bool initialise();
    bool initialiseFirebird();
    bool runFirebird(const QString& sql, const QString& database);
    QStringList firebirdEnvironment() const;
    bool makeCertificates();
    bool waitReady();
    // The command line, run as the unprivileged user when this process is root.
    QStringList asServerUser(const QStringList& command) const;
    bool runTool(const QStringList& command, const QByteArray& input = QByteArray(),
                 const QStringList& environment = {});
    QList<pid_t> serverProcesses() const;

    Kind kind_;
    std::unique_ptr<QTemporaryDir> holder_;
    QString folder_;
    QString data_;
    int port_ = 0;
    bool initialised_ = false;
    bool tls_ = false;
    bool legacyAuth_ = false;
    std::unique_ptr<QProcess> process_;
    QString error_;
};

// ip=odbc:Driver={NAME};Server=HOST;Port=PORT;Database=DATABASE;UID=USER[;OPTIONS] through the
// server's ODBC driver from Debian (odbc-postgresql, odbc-mariadb), by the name its package
// registers in /etc/odbcinst.ini.
QString odbcLocation(TestServer::Kind kind, int port, const QString& user, const QString& database,
                     const QString& options = QString(), const QString& host = QStringLiteral("127.0.0.1"));
// Whether that driver is registered; the tests skip, saying so, when not.
bool odbcDriverInstalled(TestServer::Kind kind);

// A port on 127.0.0.1 that nothing listened on a moment ago.
int freeLoopbackPort();

// Something that takes connections on 127.0.0.1 and never answers: the kernel completes the
// connection, nobody reads from it. Closed when the object goes.
class SilentListener {
public:
    SilentListener();
    ~SilentListener();
    int port() const { return port_; }

private:
    int fd_ = -1;
    int port_ = 0;
};

} // namespace zolvek::testsupport
