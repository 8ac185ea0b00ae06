#pragma once

// A product list in a database server, named in ip= by a URL:
//   postgresql://USER@HOST[:PORT]/DATABASE[?OPTIONS]
//   mysql://USER@HOST[:PORT]/DATABASE[?OPTIONS]   (mariadb:// the same)
//   firebird://USER@HOST[:PORT]/DATABASE[?charset=WIN1254]   DATABASE: an alias ("dukkan"), a
//       server path ("/var/lib/firebird/dukkan.fdb") or a Windows server's ("C:/SATIS/DUKKAN.FDB")
//   odbc:CONNECTION-STRING                        (odbcstring.h)
// Anything else is a file path. The password never travels in the URL: it comes from QEL.key.

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>
#include <utility>

namespace platform {

struct ServerUrl {
    enum class Kind { PostgreSql, MariaDb, Firebird, Odbc };
    Kind kind = Kind::PostgreSql;
    QString user;
    QString host;  // a name, an IPv4 address or an IPv6 address without its brackets; empty: local socket
    int port = 0;  // 0: the server's usual port
    QString database;
    // The options after '?', decoded, in their order; only the names each server accepts (below).
    QList<std::pair<QString, QString>> options;
    // Kind::Odbc: the connection string as written, without a password; user, host, port and
    // database then hold what it names, for messages only.
    QString odbc;

    std::optional<QString> option(const QString& name) const;
    // The port that counts: the given one or the server's usual one.
    int effectivePort() const;
    // The URL as an installer may see it: no password is ever part of it.
    QString displayText() const;
};

// Whether ip= names a server rather than a file: it starts with one of the schemes above.
bool isServerUrl(const QString& location);

// Why a URL was refused; empty when it was taken.
struct ServerUrlParse {
    std::optional<ServerUrl> url;
    QString error;              // in Turkish, for the installer
    bool holdsPassword = false; // refused because the URL holds a password
};
ServerUrlParse parseServerUrl(const QString& text);

// Options a PostgreSQL URL may carry (libpq's own keywords) and a MariaDB one (MySQL's URI names).
const QList<QString>& postgreSqlOptionNames();
const QList<QString>& mariaDbOptionNames();
// Firebird's: charset, the code page of text columns stored with character set NONE.
const QList<QString>& firebirdOptionNames();
// The code pages charset= may name, in capitals; WIN1254 when none is named.
const QStringList& firebirdTextCodePages();

// Whether host is this PC (the local socket, localhost, a loopback address).
bool isThisPc(const QString& host);

} // namespace platform
