#pragma once

// A product list in a database server: one connection kept from scan to scan, checked before
// each use and made again when it has gone. Every call ends by its deadline; a server that
// does not answer in time loses its connection, and the next call connects afresh.

#include "boundedwork.h"
#include "dberror.h"
#include "fieldvalue.h"
#include "lookupquery.h"

#include <QString>
#include <memory>
#include <optional>
#include <vector>

namespace platform {

// What the installation check reports about a server.
struct ServerFacts {
    QString product; // "PostgreSQL", "MariaDB", "MySQL"; through ODBC the engine's own name
    QString version; // as the server names itself
    bool encrypted = false;
    QString cipher; // the TLS cipher or protocol in use, when encrypted
    QString driver; // an ODBC source: the driver and its version
    bool encryptionKnown = true; // false: neither the driver nor the server tells
};

// One column of the product table as the server's catalog describes it.
struct ServerColumn {
    QString name;
    QString type; // the server's own type name ("numeric(10,2)", "varchar(64)")
    bool number = false;
    bool text = false;
};

struct ServerTableFacts {
    bool found = false;
    std::vector<ServerColumn> columns;
    std::optional<qint64> rows;   // estimated, from the server's statistics
    bool planKnown = false;       // whether the server showed its plan for the look-up
    std::optional<QString> index; // the index the plan for the look-up uses
    // An index the look-up could use that the plan passes over, as a planner does for a table it
    // takes to be small (a few rows, or no statistics yet).
    std::optional<QString> unusedIndex;
};

// The first row of a look-up; an entry is nullopt where the value cannot be read.
struct ServerRow {
    std::vector<QString> columns;
    std::vector<std::optional<FieldValue>> values;
};

struct ServerAnswer {
    DbError error = DbError::None;
    std::optional<ServerRow> row; // nullopt: no row matched (or the look-up failed)
};

class ServerSource {
public:
    virtual ~ServerSource() = default;

    // Connects unless a connection is kept and still answers. DbError::None on success.
    virtual DbError connect(Deadline deadline) = 0;
    // SELECT key, urun, satis FROM table WHERE key = parameter, the first row in the order
    // "rows with a name before rows without, then by name, then rows with a price first, then
    // by price": rows that tie on all three are the same product, so the answer does not depend
    // on the order the server happens to deliver them in. A key column of numbers takes only a
    // barcode of digits (an optional sign first): anything else fails, as in an Access file.
    // With query.statement, the shop's own statement instead (checked first: DbError::
    // QueryRefused), the parameter bound to its '?', and its first row as the server returns it.
    virtual ServerAnswer findFirst(const EqualsQuery& query, Deadline deadline) = 0;
    // Drops the kept connection.
    virtual void disconnect() = 0;
    virtual bool connected() const = 0;

    // For the installation check; each needs a connection.
    virtual std::optional<ServerFacts> facts(Deadline deadline) = 0;
    virtual std::optional<ServerTableFacts> tableFacts(const QString& table, const QString& keyColumn,
                                                       Deadline deadline) = 0;
    // The shop's own query (sorgu=, as written): the columns its result has, and whether the
    // server's plan for it reads through an index (index: those it names, joined by ", ").
    // nullopt: refused or failed, with the reason in lastMessage().
    virtual std::optional<ServerTableFacts> queryFacts(const QString& statement, Deadline deadline) = 0;
    // The last failure's text from the client library, for the installation check only (it
    // never holds the password).
    virtual QString lastMessage() const = 0;
};

} // namespace platform
