#pragma once

// The database access layer: a connection and a forward-only, read-only result set over the
// Jet reader in jet/ (Access 97 to 2003 files), or over a PostgreSQL or MariaDB server when
// Data Source holds a server URL (serverurl.h). Every operation reports failure through its return value and
// never throws; callers that pass over a failing step simply go on with the next one.

#include "boundedwork.h"
#include "connectionstring.h"
#include "dberror.h"
#include "fieldvalue.h"
#include "lookupquery.h"
#include "passwordsetting.h"

#include <QString>
#include <chrono>
#include <memory>
#include <optional>

namespace platform {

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

class Recordset {
public:
    Recordset();
    ~Recordset();
    Recordset(const Recordset&) = delete;
    Recordset& operator=(const Recordset&) = delete;

    // Opens on the first matching row, or at the end when none matches. Text equality ignores
    // letter case, as Jet compares text; rows come in the order the file holds them. On a
    // server (serversource.h) the row holds the key column, urun and satis (or the columns of
    // the shop's own statement), equality is the server's own, and the first row is the one
    // ServerSource::findFirst names. A file refuses a statement (DbError::QueryNotForFiles).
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
