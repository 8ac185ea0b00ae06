#pragma once

// The database access layer: a connection and a forward-only, read-only result set over the
// Jet reader in jet/ (Access 97 to 2003 files), or over a PostgreSQL or MariaDB server or an ODBC
// source when Data Source holds a server URL (serverurl.h). Every operation reports failure through its return value and
// never throws; callers that pass over a failing step simply go on with the next one.

#include "boundedwork.h"
#include "connectionstring.h"
#include "passwordsetting.h"

#include <QString>
#include <chrono>
#include <memory>
#include <optional>

namespace platform {

// Why the last operation on a connection or result set failed. The window ignores it; the
// installation check reports it.
enum class DbError {
    None,
    NotOpen,      // the object is not open (closing or reading what is not open)
    AlreadyOpen,  // opening, or changing the connection string of, what is open
    NoCurrentRow, // reading a field of a result set at its end
    BadConnectionString,
    FileNotFound, // also: a wrong password looks like this to the caller of open() (see passwordRefused())
    NotAFile,     // a folder, a device
    AccessDenied,
    NotJet4,             // not a Jet database at all
    UnsupportedVersion,  // a later Access format
    Damaged,             // page given by errorPage()
    WrongPassword,       // not from open(), which reports FileNotFound; for the installation check
    PasswordFileRefused, // QEL.key readable by group or others
    NoSuchTable,
    NoSuchColumn,
    TimedOut, // the storage did not answer within the budget
    Io,
    // A database server named by a URL (serverurl.h):
    ServerUnreachable, // no connection: refused, no route, gone away, not a server of that kind
    TlsRefused,        // TLS asked for by the URL and not offered, or the certificate not accepted
    NoSuchDatabase,    // the server has no database of the URL's name
    DriverMissing,     // odbc: the DSN is not configured or its driver is not installed
};

// A field's value as the look-up receives it.
struct FieldValue {
    enum class Kind { Null, Text, Double, Exact };
    Kind kind = Kind::Null;
    // Kind::Text: the stored text, unchanged.
    QString text;
    // Kind::Double: Double and Single as the double they hold; Date/Time as days since 1899-12-30.
    double number = 0;
    // Kind::Exact: Currency, Decimal, whole numbers and Yes/No (-1, 0), in C-locale digits ("-12.5000").
    QString exact;
};

class Connection {
public:
    Connection(); // with kLookupBudget
    // budget: how long open() and the first query after it may take together.
    explicit Connection(std::chrono::milliseconds budget);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // "Provider=...; Data Source=...; Jet OLEDB:Database Password=..." parsed as OLE DB does.
    // Fails on malformed text (open() then fails too) and while the connection is open.
    bool setConnectionString(const QString& text);
    // Provider properties; "Jet OLEDB:Database Password", once set, is the password that counts
    // over the one in the connection string. Fails for any other name.
    bool setProperty(const QString& name, const QString& value);
    // Opens the file named by "Data Source" read-only (no lock file, nothing written), with the
    // provider "Microsoft.Jet.OLEDB.4.0". Storage that does not answer within the budget fails
    // with DbError::TimedOut; the abandoned read is discarded when it ends.
    bool open();
    bool close();
    bool isOpen() const;

    DbError lastError() const;
    quint32 errorPage() const; // for DbError::Damaged
    // Whether the last open() failed because the password is not the file's: the reader's own
    // answer, for the installation check and the scan log (lastError() says FileNotFound then).
    bool passwordRefused() const;

    struct Impl;
    Impl* impl() const { return d.get(); }

private:
    std::unique_ptr<Impl> d;
};

// SELECT * FROM table WHERE column = ? with one bound text parameter.
struct EqualsQuery {
    QString table;
    QString column;
    QString parameter;
};

class Recordset {
public:
    Recordset();
    ~Recordset();
    Recordset(const Recordset&) = delete;
    Recordset& operator=(const Recordset&) = delete;

    // Opens on the first matching row, or at the end when none matches. Text equality ignores
    // letter case, as Jet compares text; rows come in the order the file holds them. On a
    // server (serversource.h) the row holds the key column, urun and satis, equality is the
    // server's own, and the first row is the one ServerSource::findFirst names.
    bool open(const EqualsQuery& query, Connection& connection);
    // nullopt: the test fails (the result set is not open).
    std::optional<bool> eof() const;
    // nullopt: no current row, no such column, a value that is neither text, number nor null
    // (binary data), or not open. Column names match ignoring letter case.
    std::optional<FieldValue> field(const QString& column) const;
    bool close();
    bool isOpen() const;

    DbError lastError() const;
    // For a failed open(): the page at fault (DbError::Damaged) and the reader's own words, for
    // the installation check; never shown in the window.
    quint32 errorPage() const;
    QString errorDetail() const;

private:
    bool openOnServer(const EqualsQuery& query, Connection::Impl& link);

    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace platform
