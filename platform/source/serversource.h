#pragma once

// A product list in a database server: one connection kept from scan to scan, checked before
// each use and made again when it has gone. Every call ends by its deadline; a server that
// does not answer in time loses its connection, and the next call connects afresh.

#include "boundedwork.h"
#include "database.h"
#include "serverurl.h"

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
    virtual ServerAnswer findFirst(const EqualsQuery& query, Deadline deadline) = 0;
    // Drops the kept connection.
    virtual void disconnect() = 0;
    virtual bool connected() const = 0;

    // For the installation check; each needs a connection.
    virtual std::optional<ServerFacts> facts(Deadline deadline) = 0;
    virtual std::optional<ServerTableFacts> tableFacts(const QString& table, const QString& keyColumn,
                                                       Deadline deadline) = 0;
    // The last failure's text from the client library, for the installation check only (it
    // never holds the password).
    virtual QString lastMessage() const = 0;
};

// Sign and digits only: the barcodes a number key column takes, as in an Access file.
bool isWholeNumberText(const QString& text);

// An identifier in the server's quotes (" or `), a quote inside it doubled.
QString quoteServerIdentifier(char16_t quote, const QString& name);

// A new, unconnected source for the URL and password.
std::unique_ptr<ServerSource> makeServerSource(const ServerUrl& url, const QString& password);

// The source the look-up keeps between scans: the same one while the URL and the password stay
// the same, a new one when either changed. Used from one thread at a time.
std::shared_ptr<ServerSource> keptServerSource(const ServerUrl& url, const QString& password);
// Lets the kept source go (ip= names a file now): no idle connection stays open for nothing.
void forgetKeptServerSource();

// TCP keep-alive on a kept connection: the first probe after this long idle, then every
// interval, given up after this many unanswered.
inline constexpr int kKeepAliveIdleSeconds = 30;
inline constexpr int kKeepAliveIntervalSeconds = 10;
inline constexpr int kKeepAliveProbes = 3;

// The statement time-out set on the server side: a query the look-up gave up on ends there too.
inline constexpr std::chrono::milliseconds kServerStatementTimeout = kLookupBudget;

} // namespace platform
