/*
 * Looks up rows in a PostgreSQL server through libpq, over one connection that is kept between
 * look-ups, with the waits on its socket bounded by the caller's deadline. findFirst connects or
 * reuses the connection, has the statement prepared if this connection has not got it yet, sends
 * the barcode as its parameter and turns the first row into field values. After the log-in,
 * answers are read through await, which drops the connection when the deadline passes or the link
 * breaks; a null conn_ then tells findFirst that it may have to open again. Prepared statements
 * belong to the connection, so disconnect forgets both together. The object holds no lock, so
 * calls must not overlap.
 */
#include "pgsource.h"

#include "keptsource.h"
#include "servertext.h"
#include "shopquery.h"
#include "serverwait.h"

#include <QByteArray>
#include <libpq-fe.h>
#include <poll.h>
#include <vector>

namespace platform {

namespace {

// Type oids of the built-in types (pg_type.dat).
constexpr Oid kBool = 16, kInt8 = 20, kInt2 = 21, kInt4 = 23, kOid = 26, kFloat4 = 700, kFloat8 = 701,
              kMoney = 790, kNumeric = 1700;

// Decides two things in runFind: whether a barcode must be made of digits before it is sent, and
// whether an overflow may mean that no row matches.
bool isNumberType(Oid type) {
    return type == kInt8 || type == kInt2 || type == kInt4 || type == kFloat4 || type == kFloat8 ||
           type == kNumeric || type == kMoney;
}

// libpq allocates its results itself, so they must go back through PQclear and not through delete.
struct ResultFree {
    void operator()(PGresult* r) const { PQclear(r); }
};
using Result = std::unique_ptr<PGresult, ResultFree>;

// Reads a field in libpq's text form, which the statements here ask for. A database null comes
// back as an untouched FieldValue; nullopt means something else, a number that cannot be
// represented.
std::optional<FieldValue> toFieldValue(const PGresult* result, int row, int column) {
    FieldValue value;
    if (PQgetisnull(result, row, column))
        return value;
    const QByteArray text(PQgetvalue(result, row, column), PQgetlength(result, row, column));
    switch (PQftype(result, column)) {
    case kBool:
        value.kind = FieldValue::Kind::Exact;
        // The text form of a boolean is t or f. True becomes -1, not 1.
        value.exact = text == "t" ? QStringLiteral("-1") : QStringLiteral("0");
        return value;
    case kInt8:
    case kInt2:
    case kInt4:
    case kOid:
    case kNumeric:
        // The search for "Infinity" catches "-Infinity" as well. Neither these nor NaN can be
        // written as exact digits.
        if (text == "NaN" || text.contains("Infinity"))
            return std::nullopt;
        value.kind = FieldValue::Kind::Exact;
        // The digits stay text, so a price such as 12.30 does not go through a double and pick up
        // a rounding error.
        value.exact = QString::fromLatin1(text);
        return value;
    case kFloat4:
    case kFloat8: {
        bool ok = false;
        value.number = text.toDouble(&ok);
        if (!ok)
            return std::nullopt;
        value.kind = FieldValue::Kind::Double;
        return value;
    }
    default:
        value.kind = FieldValue::Kind::Text;
        value.text = QString::fromUtf8(text);
        return value;
    }
}

// Owns the connection from open until disconnect, which the destructor calls too. Nothing connects
// at construction: the first call that needs the server does.
class PostgreSqlSource final : public ServerSource {
public:
    PostgreSqlSource(ServerUrl url, QString password) : url_(std::move(url)), password_(std::move(password)) {}
    ~PostgreSqlSource() override { disconnect(); }

    // A kept connection that passes the check is used as it is. Otherwise disconnect must come
    // before open, which writes over conn_ without freeing it, and which needs the old statement
    // forgotten.
    DbError connect(Deadline deadline) override {
        if (conn_ && stillThere())
            return DbError::None;
        disconnect();
        return open(deadline);
    }

    ServerAnswer findFirst(const EqualsQuery& query, Deadline deadline) override {
        // Read before connect, which sets conn_: afterwards a connection just made could not be
        // told from a kept one.
        const bool kept = conn_ != nullptr;
        if (const DbError error = connect(deadline); error != DbError::None)
            return {error, std::nullopt};
        ServerAnswer answer = runFind(query, deadline);
        // A kept connection that the server closed since its last use (a restart) is made
        // afresh once, within the same deadline.
        if (kept && !conn_ && answer.error == DbError::ServerUnreachable) {
            // conn_ is null here, dropped by lost, so open can be called directly. A time-out is
            // not tried again, as its deadline has passed already.
            if (const DbError error = open(deadline); error != DbError::None)
                return {error, std::nullopt};
            // The drop also cleared prepared_, so this run prepares the statement anew on the new
            // connection.
            answer = runFind(query, deadline);
        }
        return answer;
    }

    void disconnect() override {
        if (conn_)
            PQfinish(conn_); // the socket is non-blocking: this does not wait for the server
        conn_ = nullptr;
        // Prepared statements end with the server's session. Were this left set, the next look-up
        // would execute a name that the new session does not know.
        prepared_.clear();
        // The numbering may start over, because a new session has none of the old names.
        statements_ = 0;
    }

    bool connected() const override { return conn_ != nullptr; }

    std::optional<ServerFacts> facts(Deadline deadline) override {
        if (connect(deadline) != DbError::None)
            return std::nullopt;
        ServerFacts facts;
        facts.product = QStringLiteral("PostgreSQL");
        // The server reports its version during the log-in, so this costs no round trip.
        facts.version = QString::fromUtf8(PQparameterStatus(conn_, "server_version"));
        facts.encrypted = PQsslInUse(conn_) != 0;
        if (facts.encrypted)
            facts.cipher = QString::fromUtf8(PQsslAttribute(conn_, "protocol")) + QLatin1Char(' ') +
                           QString::fromUtf8(PQsslAttribute(conn_, "cipher"));
        return facts;
    }

    // Null means that the facts could not be learned; an answer with found false means that the
    // server was reached and has no such table. The columns come from the catalogue, the row count
    // and the index from EXPLAIN, which plans a statement without running it.
    std::optional<ServerTableFacts> tableFacts(const QString& table, const QString& keyColumn,
                                               Deadline deadline) override {
        if (connect(deadline) != DbError::None)
            return std::nullopt;
        ServerTableFacts facts;
        const QByteArray name = quoteServerIdentifier(u'"', table).toUtf8();
        // to_regclass gives null for an unknown name instead of raising an error, so a missing
        // table shows as no rows. It reads its argument as an identifier, hence the quoted name as
        // the parameter. Dropped columns stay in pg_attribute, and system columns have numbers
        // below 1: both are filtered out.
        Result columns = exec(
            "SELECT a.attname, format_type(a.atttypid, a.atttypmod), t.typcategory FROM pg_attribute a "
            "JOIN pg_type t ON t.oid = a.atttypid WHERE a.attrelid = to_regclass($1) AND a.attnum > 0 "
            "AND NOT a.attisdropped ORDER BY a.attnum",
            {name}, deadline);
        if (!columns || PQresultStatus(columns.get()) != PGRES_TUPLES_OK)
            return std::nullopt;
        for (int i = 0; i < PQntuples(columns.get()); ++i) {
            // PostgreSQL's own grouping of types: N for numeric ones, S for strings.
            const char category = PQgetvalue(columns.get(), i, 2)[0];
            facts.columns.push_back({QString::fromUtf8(PQgetvalue(columns.get(), i, 0)),
                                     QString::fromUtf8(PQgetvalue(columns.get(), i, 1)), category == 'N',
                                     category == 'S'});
        }
        facts.found = !facts.columns.empty();
        if (!facts.found)
            return facts;
        // The planner's own answer, through views as well: how many rows, and whether the
        // look-up goes through an index.
        if (Result plan = exec("EXPLAIN SELECT 1 FROM " + name, {}, deadline);
            plan && PQresultStatus(plan.get()) == PGRES_TUPLES_OK && PQntuples(plan.get()) > 0) {
            // From "Seq Scan on urunler  (cost=0.00..18.50 rows=850 width=0)" the text after
            // "rows=" up to the next blank is 850. It is the planner's estimate, not a count.
            const QString line = QString::fromUtf8(PQgetvalue(plan.get(), 0, 0));
            const qsizetype at = line.indexOf(QLatin1String("rows="));
            if (at >= 0)
                facts.rows = line.mid(at + 5).section(QLatin1Char(' '), 0, 0).toLongLong();
        }
        // Compared with its letter case, as the quoted name in the statement below is. Without the
        // column that EXPLAIN could only fail, so it is not sent.
        bool hasKey = false;
        for (const ServerColumn& c : facts.columns)
            hasKey = hasKey || c.name == keyColumn;
        if (hasKey) {
            // "Index Scan using urunler_barkod_idx on urunler", "Bitmap Index Scan on ...".
            const QByteArray key = quoteServerIdentifier(u'"', keyColumn).toUtf8();
            // The parameter "0" is there to have something to plan with: it is valid both for a
            // number column and for a text one, where a word would fail on a number.
            Result plan = exec("EXPLAIN SELECT * FROM " + name + " WHERE " + key + " = $1", {QByteArray("0")},
                               deadline);
            facts.planKnown = plan && PQresultStatus(plan.get()) == PGRES_TUPLES_OK;
            for (int i = 0; facts.planKnown && i < PQntuples(plan.get()); ++i) {
                const QString line = QString::fromUtf8(PQgetvalue(plan.get(), i, 0));
                // The 7 is the length of " using "; the index's name runs from there to the next
                // blank. "Index Only Scan using ..." is met by this test as well.
                if (const qsizetype using_ = line.indexOf(QLatin1String(" using ")); using_ >= 0 &&
                    line.contains(QLatin1String("Index"))) {
                    facts.index = line.mid(using_ + 7).section(QLatin1Char(' '), 0, 0);
                    break;
                }
                // In a bitmap plan the first line names the table and a line below it names the
                // index, so the loop goes on past lines that match neither form. The 21 is the
                // length of the marker.
                if (const qsizetype on = line.indexOf(QLatin1String("Bitmap Index Scan on ")); on >= 0) {
                    facts.index = line.mid(on + 21).section(QLatin1Char(' '), 0, 0);
                    break;
                }
            }
        }
        return facts;
    }

    // Does for a whole statement what tableFacts does for a table. The statement is prepared and
    // described but not executed, so its columns are known without fetching a row.
    std::optional<ServerTableFacts> queryFacts(const QString& statement, Deadline deadline) override {
        const ShopQueryCheck check = checkShopQuery(statement, SqlDialect::PostgreSql);
        if (!check.statement) {
            message_ = check.error;
            return std::nullopt;
        }
        if (connect(deadline) != DbError::None)
            return std::nullopt;
        const QByteArray sql = check.statement->toUtf8();
        DbError error = DbError::None;
        // The empty name is PostgreSQL's unnamed statement, which the next unnamed one replaces.
        // It uses up no number and leaves the look-up prepared by findFirst in place.
        Result described = prepareAndDescribe("", sql, deadline, error);
        if (!described)
            return std::nullopt;
        ServerTableFacts facts;
        for (int c = 0; c < PQnfields(described.get()); ++c) {
            const QByteArray oid = QByteArray::number(PQftype(described.get(), c));
            const QByteArray mod = QByteArray::number(PQfmod(described.get(), c));
            // A description carries only the type's oid and modifier; format_type turns the two
            // into a name such as numeric(10,2). This is one round trip for each column.
            Result type = exec("SELECT format_type($1::oid, $2::int), typcategory FROM pg_type WHERE oid = $1::oid",
                               {oid, mod}, deadline);
            // If this fails the column is still listed, with the bare oid as its type and neither
            // the number nor the text flag set.
            const bool known = type && PQresultStatus(type.get()) == PGRES_TUPLES_OK && PQntuples(type.get()) == 1;
            const char category = known ? PQgetvalue(type.get(), 0, 1)[0] : 0;
            facts.columns.push_back({QString::fromUtf8(PQfname(described.get(), c)),
                                     known ? QString::fromUtf8(PQgetvalue(type.get(), 0, 0)) : QString::fromLatin1(oid),
                                     category == 'N', category == 'S'});
        }
        // The server has accepted the statement, so the tables it names exist.
        facts.found = true;
        // "Index Scan using barkodlar_barkod on barkodlar b", "Bitmap Index Scan on ...".
        Result plan = exec("EXPLAIN " + sql, {QByteArray("0")}, deadline);
        facts.planKnown = plan && PQresultStatus(plan.get()) == PGRES_TUPLES_OK;
        QStringList indexes;
        for (int i = 0; facts.planKnown && i < PQntuples(plan.get()); ++i) {
            const QString line = QString::fromUtf8(PQgetvalue(plan.get(), i, 0));
            // A statement may join several tables, so the walk does not stop at the first index:
            // the names found are put together in the order of the plan.
            for (const QLatin1String marker : {QLatin1String("Scan using "), QLatin1String("Bitmap Index Scan on ")})
                if (const qsizetype at = line.indexOf(marker); at >= 0)
                    indexes << line.mid(at + marker.size()).section(QLatin1Char(' '), 0, 0);
        }
        if (!indexes.isEmpty())
            facts.index = indexes.join(QStringLiteral(", "));
        return facts;
    }

    QString lastMessage() const override { return message_; }

private:
    // The kept connection has not been closed by the server since its last use.
    bool stillThere() {
        // libpq's status is only what it saw at its last read; a connection closed since then
        // still shows as good. The poll below is what finds that out.
        if (PQstatus(conn_) != CONNECTION_OK)
            return false;
        // With a wait of 0 the poll returns at once. Nothing to read means that the connection is
        // taken as alive, without a round trip.
        pollfd entry{PQsocket(conn_), POLLIN, 0};
        if (::poll(&entry, 1, 0) > 0) {
            // Nothing is expected between look-ups: what is there is the end of the connection
            // (or a notice). Reading it tells which.
            if (PQconsumeInput(conn_) == 0 || PQstatus(conn_) != CONNECTION_OK)
                return false;
            // Reading the input may have queued notifications, and each one taken from the queue
            // is the caller's to free.
            while (PGnotify* n = PQnotifies(conn_))
                PQfreemem(n);
        }
        return true;
    }

    // Logs in without blocking: gathers the parameters, starts the connection and drives it step
    // by step until it is ready, refused or out of time. conn_ is set only on success; every other
    // way out after the start finishes the new connection itself. Must be called with conn_ null.
    DbError open(Deadline deadline) {
        std::vector<QByteArray> keys;
        std::vector<QByteArray> values;
        auto set = [&](const char* key, const QString& value) {
            keys.emplace_back(key);
            values.push_back(value.toUtf8());
        };
        // The name is resolved here, within the deadline, because libpq's own look-up would block.
        // With hostaddr given libpq makes none; the name still goes along as host, which
        // certificate checks compare against.
        if (!url_.host.isEmpty()) {
            const std::optional<QStringList> addresses = resolveHost(url_.host, deadline);
            if (!addresses) {
                message_ = QStringLiteral("sunucu adı çözülemedi: ") + url_.host;
                // A failed look-up is called a time-out only if the deadline has really passed.
                return std::chrono::steady_clock::now() >= deadline ? DbError::TimedOut : DbError::ServerUnreachable;
            }
            // libpq wants as many entries in host as in hostaddr, so the name is repeated: kasa
            // with two addresses gives "kasa,kasa".
            QStringList hosts;
            for (qsizetype i = 0; i < addresses->size(); ++i)
                hosts << url_.host;
            set("host", hosts.join(QLatin1Char(',')));
            set("hostaddr", addresses->join(QLatin1Char(',')));
        }
        // Port 0 means none was given, and libpq then uses its default.
        if (url_.port != 0)
            set("port", QString::number(url_.port));
        set("dbname", url_.database);
        set("user", url_.user);
        set("password", password_);
        // The password comes from QEL.key only: a password file that cannot exist (a path through
        // a device) is skipped without a word, where /dev/null itself would draw a warning.
        set("passfile", QStringLiteral("/dev/null/none"));
        set("client_encoding", QStringLiteral("UTF8"));
        set("application_name", QStringLiteral("zolvek"));
        set("tcp_user_timeout", QString::number(kLookupBudget.count()));
        // Probes on an idle connection keep a firewall's or NAT's state alive and, where the path
        // has gone silently, end the connection in about a minute: the check before the next
        // scan then sees it gone, instead of the scan waiting out its time for an answer.
        set("keepalives", QStringLiteral("1"));
        set("keepalives_idle", QString::number(kKeepAliveIdleSeconds));
        set("keepalives_interval", QString::number(kKeepAliveIntervalSeconds));
        set("keepalives_count", QString::number(kKeepAliveProbes));
        set("options", QStringLiteral("-c statement_timeout=%1 -c default_transaction_read_only=on")
                           .arg(kServerStatementTimeout.count()));
        // These go last on purpose of order: libpq takes the last value given for a keyword, so an
        // option from the URL replaces the one set above.
        for (const auto& [name, value] : url_.options)
            set(name.toUtf8().constData(), value);
        // libpq takes two parallel arrays, each ended by a null. The pointers lead into keys and
        // values, so they are taken only after the last set, and both vectors must outlive the
        // call below.
        std::vector<const char*> keyList;
        std::vector<const char*> valueList;
        for (std::size_t i = 0; i < keys.size(); ++i) {
            keyList.push_back(keys[i].constData());
            valueList.push_back(values[i].constData());
        }
        keyList.push_back(nullptr);
        valueList.push_back(nullptr);

        // The final 0 keeps dbname a plain name: otherwise one holding '=' would be read as a
        // connection string.
        PGconn* conn = PQconnectStartParams(keyList.data(), valueList.data(), 0);
        if (!conn)
            return DbError::Io;
        PQsetErrorVerbosity(conn, PQERRORS_VERBOSE); // the SQLSTATE tells a refused password
        // Notices would go to standard error, the kiosk's journal: nothing is logged.
        PQsetNoticeProcessor(conn, [](void*, const char*) {}, nullptr);
        // libpq's rule for the first round: act as if the last poll had asked to write.
        PostgresPollingStatusType polling = PGRES_POLLING_WRITING;
        ConnStatusType stage = PQstatus(conn);
        while (stage != CONNECTION_BAD && polling != PGRES_POLLING_OK && polling != PGRES_POLLING_FAILED) {
            // The socket is asked for in each round, since libpq may open another one when it
            // moves on to the next address.
            const SocketWait wait =
                waitForSocket(PQsocket(conn), polling == PGRES_POLLING_READING ? POLLIN : POLLOUT, deadline);
            if (wait == SocketWait::TimedOut) {
                message_ = QStringLiteral("sunucu zamanında yanıt vermedi");
                PQfinish(conn);
                return DbError::TimedOut;
            }
            // Taken before the poll, because after a failure the status is just CONNECTION_BAD. So
            // stage still names the step that was under way, which connectFailure needs.
            stage = PQstatus(conn);
            polling = PQconnectPoll(conn);
        }
        if (PQstatus(conn) != CONNECTION_OK) {
            message_ = QString::fromUtf8(PQerrorMessage(conn)).trimmed();
            const DbError error = connectFailure(conn, stage);
            PQfinish(conn);
            return error;
        }
        // From here a send leaves what does not fit the socket in libpq's buffer instead of
        // blocking, and await flushes it.
        PQsetnonblocking(conn, 1);
        conn_ = conn;
        message_.clear();
        return DbError::None;
    }

    // A failed log-in leaves no result to ask for its SQLSTATE, so the code is searched for in the
    // message, where the verbose setting made in open puts it. 28P01 and 28000 are refused
    // log-ins, 3D000 a database that does not exist.
    DbError connectFailure(PGconn* conn, ConnStatusType stage) const {
        const QByteArray text = PQerrorMessage(conn);
        if (PQconnectionNeedsPassword(conn) || text.contains("28P01") || text.contains("28000"))
            return DbError::WrongPassword;
        if (text.contains("3D000"))
            return DbError::NoSuchDatabase;
        // Reached only when the server gave none of the codes above: the log-in broke off during
        // the TLS handshake.
        if (stage == CONNECTION_SSL_STARTUP)
            return DbError::TlsRefused;
        return DbError::ServerUnreachable;
    }

    // Waits for the answer to what was sent; the last result, or null with the connection
    // dropped when the server did not answer in time or the connection broke.
    Result await(Deadline deadline, DbError& error) {
        error = DbError::None;
        Result last;
        // The outer loop takes results until libpq says that there are no more; the inner one
        // sends and reads until the next result can be taken without blocking. libpq accepts a new
        // command only after that final null has been read.
        for (;;) {
            for (;;) {
                // PQflush gives 1 while output is left, 0 when all is sent and -1 on failure.
                const int flushed = PQflush(conn_);
                if (flushed < 0)
                    return lost(error);
                if (flushed == 0 && !PQisBusy(conn_))
                    break;
                // While output is left, both directions are watched: a server that is itself
                // waiting to send may not read on until its data has been taken.
                const SocketWait wait =
                    waitForSocket(PQsocket(conn_), short(flushed == 1 ? POLLIN | POLLOUT : POLLIN), deadline);
                if (wait == SocketWait::TimedOut) {
                    message_ = QStringLiteral("sunucu zamanında yanıt vermedi");
                    error = DbError::TimedOut;
                    // The late answer could still arrive, and on a kept connection it would stand
                    // in the way of the next command. Dropping the connection rules that out.
                    disconnect();
                    return nullptr;
                }
                if (wait == SocketWait::Failed || PQconsumeInput(conn_) == 0)
                    return lost(error);
            }
            PGresult* next = PQgetResult(conn_); // does not wait: the connection is not busy
            if (!next)
                break;
            // Frees the result before it; only the last one is handed back.
            last.reset(next);
        }
        // A session ended by the server can still deliver an error result first, so the status is
        // checked before that result is passed on.
        if (PQstatus(conn_) != CONNECTION_OK)
            return lost(error);
        // This can be null with error at None, if no result came at all, which is why callers test
        // the pointer as well.
        return last;
    }

    // The message is copied before disconnect, as PQfinish frees it. The null result lets a caller
    // report and leave in one statement.
    Result lost(DbError& error) {
        message_ = QString::fromUtf8(PQerrorMessage(conn_)).trimmed();
        error = DbError::ServerUnreachable;
        disconnect();
        return nullptr;
    }

    // One statement without a name, for the facts. The server infers the parameter types, and the
    // result comes as text. The kind of error is discarded: callers see null, or a result whose
    // status they must check.
    Result exec(const QByteArray& sql, const std::vector<QByteArray>& params, Deadline deadline) {
        std::vector<const char*> values;
        for (const QByteArray& p : params)
            values.push_back(p.constData());
        if (!PQsendQueryParams(conn_, sql.constData(), int(values.size()), nullptr, values.data(), nullptr,
                               nullptr, 0)) {
            DbError ignored;
            return lost(ignored);
        }
        DbError error;
        return await(deadline, error);
    }

    // Sorts by SQLSTATE, which unlike the message does not change with the server's language:
    // 42P01 is an unknown table, 3F000 an unknown schema, 42703 an unknown column. An error raised
    // by libpq itself may carry no code, and ends as Io.
    static DbError queryFailure(const PGresult* result) {
        const char* state = PQresultErrorField(result, PG_DIAG_SQLSTATE);
        const QByteArray code = state ? state : "";
        if (code == "42P01" || code == "3F000")
            return DbError::NoSuchTable;
        if (code == "42703")
            return DbError::NoSuchColumn;
        if (code == "57014")
            return DbError::TimedOut; // the statement time-out
        return DbError::Io;
    }

    // Prepares sql under name and describes it: the description, or null with error set (and
    // the connection dropped where it broke).
    Result prepareAndDescribe(const QByteArray& name, const QByteArray& sql, Deadline deadline, DbError& error) {
        // One parameter is declared, with no type, so the server works the type out from where $1
        // stands.
        if (!PQsendPrepare(conn_, name.constData(), sql.constData(), 1, nullptr))
            return lost(error);
        Result made = await(deadline, error);
        if (error != DbError::None)
            return nullptr;
        if (!made || PQresultStatus(made.get()) != PGRES_COMMAND_OK) {
            message_ = QString::fromUtf8(PQresultErrorMessage(made.get())).trimmed();
            error = made ? queryFailure(made.get()) : DbError::Io;
            return nullptr;
        }
        // The answer to a prepare says only that it worked; the types of the columns and of the
        // parameter come with this second request.
        if (!PQsendDescribePrepared(conn_, name.constData()))
            return lost(error);
        Result described = await(deadline, error);
        if (error != DbError::None)
            return nullptr;
        if (!described || PQresultStatus(described.get()) != PGRES_COMMAND_OK) {
            error = DbError::Io;
            return nullptr;
        }
        return described;
    }

    // Prepares the look-up once per connection, and learns the key and price types.
    DbError prepare(const EqualsQuery& query, Deadline deadline) {
        // Names what is prepared. The line break keeps table and column apart, so that "ab" with
        // "c" differs from "a" with "bc".
        const QString key = query.statement.isEmpty() ? query.table + QLatin1Char('\n') + query.column
                                                      : QStringLiteral("sorgu\n") + query.statement;
        // The usual case between two look-ups: nothing is sent but the barcode.
        if (prepared_ == key)
            return DbError::None;
        if (!query.statement.isEmpty())
            return prepareShopQuery(query.statement, key, deadline);
        const QString table = quoteServerIdentifier(u'"', query.table);
        const QString column = quoteServerIdentifier(u'"', query.column);
        // The first pass prepares the price as it is. Only if the server describes it as money
        // does a second pass prepare the same look-up with a cast to numeric, and that statement
        // is the one used.
        for (const bool moneyAsNumeric : {false, true}) {
            // When several rows hold the barcode, the ordering settles which one LIMIT 1 returns,
            // with rows that have a name and a price ahead of those without.
            const QString sql =
                QStringLiteral("SELECT %1, urun, satis%3 AS satis FROM %2 WHERE %1 = $1 "
                               "ORDER BY urun IS NULL, urun, satis IS NULL, satis LIMIT 1")
                    .arg(column, table, moneyAsNumeric ? QStringLiteral("::numeric") : QString());
            const QByteArray name = "zolvek_find_" + QByteArray::number(++statements_);
            DbError error = DbError::None;
            Result described = prepareAndDescribe(name, sql.toUtf8(), deadline, error);
            if (!described)
                return error;
            numberKey_ = isNumberType(PQftype(described.get(), 0));
            statement_ = name;
            if (PQftype(described.get(), 2) != kMoney)
                break; // money's text form follows lc_monetary; its numeric form does not
        }
        // Set only when the statement is ready: after a failure the key still differs, and the
        // next look-up tries again.
        prepared_ = key;
        return DbError::None;
    }

    // The shop's own statement: one prepared before stays until the connection ends, and a
    // changed sorgu= is a new statement.
    DbError prepareShopQuery(const QString& text, const QString& key, Deadline deadline) {
        const ShopQueryCheck check = checkShopQuery(text, SqlDialect::PostgreSql);
        if (!check.statement) {
            message_ = check.error;
            return DbError::QueryRefused;
        }
        const QByteArray name = "zolvek_query_" + QByteArray::number(++statements_);
        DbError error = DbError::None;
        Result described = prepareAndDescribe(name, check.statement->toUtf8(), deadline, error);
        if (!described)
            return error;
        // The needed columns are checked on the description, so a statement lacking one is refused
        // before it is ever executed.
        QStringList columns;
        for (int c = 0; c < PQnfields(described.get()); ++c)
            columns << QString::fromUtf8(PQfname(described.get(), c));
        if (const std::optional<QString> missing = missingResultColumn(columns)) {
            message_ = QStringLiteral("sorgunun sonucunda %1 sütunu yok (sütunlar: %2)")
                           .arg(*missing, columns.join(QStringLiteral(", ")));
            return DbError::QueryRefused;
        }
        // Taken from the parameter and not from a column, since the statement need not return the
        // key it compares with.
        numberKey_ = isNumberType(PQparamtype(described.get(), 0));
        statement_ = name;
        prepared_ = key;
        return DbError::None;
    }

    // Prepares if needed, sends the barcode and reads one row. An answer without a row and without
    // an error means that the barcode is not there; that is kept apart from each kind of failure.
    ServerAnswer runFind(const EqualsQuery& query, Deadline deadline) {
        if (const DbError error = prepare(query, deadline); error != DbError::None)
            return {error, std::nullopt};
        // The server would reject such a value for a number type. Stopping here saves the round
        // trip and gives a clearer message.
        if (numberKey_ && !isWholeNumberText(query.parameter)) {
            message_ = QStringLiteral("barkod sütunu sayı, barkod rakamlardan oluşmuyor");
            return {DbError::Io, std::nullopt};
        }
        // PostgreSQL text holds no NUL; the parameter would end there and find a shorter barcode.
        if (query.parameter.contains(QChar(u'\0')))
            return {};
        // A named variable, because values points into it and it must live until the send. No
        // length is passed: a text parameter ends at its first NUL.
        const QByteArray parameter = query.parameter.toUtf8();
        const char* values[] = {parameter.constData()};
        if (!PQsendQueryPrepared(conn_, statement_.constData(), 1, values, nullptr, nullptr, 0)) {
            DbError error;
            // Called for its effects: it fills error and message_ and drops the connection.
            lost(error);
            return {error, std::nullopt};
        }
        DbError error;
        Result result = await(deadline, error);
        if (error != DbError::None)
            return {error, std::nullopt};
        if (!result)
            return {DbError::Io, std::nullopt};
        if (PQresultStatus(result.get()) != PGRES_TUPLES_OK) {
            // 22003 is a number out of range. An int4 column ends at 2147483647, so a barcode of
            // 13 digits overflows it, and the answer is no match rather than a failure.
            const char* state = PQresultErrorField(result.get(), PG_DIAG_SQLSTATE);
            // A barcode of digits too long for the column's number type is in no row of it. (In
            // the shop's own query the overflow may be its own arithmetic: a failure then.)
            if (numberKey_ && query.statement.isEmpty() && state && QByteArray(state) == "22003")
                return {DbError::None, std::nullopt};
            message_ = QString::fromUtf8(PQresultErrorMessage(result.get())).trimmed();
            return {queryFailure(result.get()), std::nullopt};
        }
        ServerAnswer answer;
        if (PQntuples(result.get()) == 0)
            return answer;
        ServerRow row;
        // Names and values are added in step, so one index serves both. A value that cannot be
        // represented keeps its place as an empty entry.
        for (int c = 0; c < PQnfields(result.get()); ++c) {
            row.columns.push_back(QString::fromUtf8(PQfname(result.get(), c)));
            row.values.push_back(toFieldValue(result.get(), 0, c));
        }
        answer.row = std::move(row);
        return answer;
    }

    ServerUrl url_;
    QString password_;
    // Null whenever there is no connection; set only in open and cleared only in disconnect.
    PGconn* conn_ = nullptr;
    QString prepared_; // table and column the statement was prepared for, on this connection
    // The server's name for the statement to execute; it means something only on the connection it
    // was prepared on.
    QByteArray statement_;
    // Whether that statement compares the barcode with a number type.
    bool numberKey_ = false;
    // Statements prepared on this connection: each gets a name of its own, so that a look-up
    // changed back and forth (sorgu= added and removed, another table) never meets a name taken.
    int statements_ = 0;
    // Text on the last failure that set one, cleared when a connection opens.
    QString message_;
};

} // namespace

// Only stores the address and the password: a wrong one shows at the first call that connects.
std::unique_ptr<ServerSource> makePostgreSqlSource(const ServerUrl& url, const QString& password) {
    return std::make_unique<PostgreSqlSource>(url, password);
}

} // namespace platform
