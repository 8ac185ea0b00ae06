/*
 * Looks up a row by barcode on a MariaDB or MySQL server through the client library, and describes
 * the server, a table or the shop's own query. MariaDbSource passes its blocking work to
 * BlockingSource, which hands a Link to the lambdas; a Link owns one connection and at most one
 * prepared look-up. Within a Link the order is fixed: connect() first, then find(), which calls
 * prepare() itself and reuses the statement while the query stays the same. The column types and
 * names that prepare() stores decide how find() binds and reads the result. Failures come back as
 * a DbError with the library's text or a message made here.
 */
#include "mariadbsource.h"

#include "blockingsource.h"
#include "keptsource.h"
#include "servertext.h"
#include "shopquery.h"

#include <QByteArray>
#include <mutex>
#include <mysql.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <vector>

namespace platform {

namespace {

// Seconds: the library's time-outs are whole seconds. They end the work of a look-up that has
// been given up on, a second after the look-up's own bound: were they the same, the library's
// "lost connection" could reach a caller that woke late at its bound and be taken for the
// answer, instead of the time-out it is.
constexpr unsigned kLibraryTimeoutSeconds = unsigned(kLookupBudget.count() / 1000) + 1;

// Used for the key column, for result values and for describing columns. FLOAT and DOUBLE count as
// numbers too, so find() must ask isFloatType() first; only then does this test pick out the types
// whose text is kept as an exact value.
bool isNumberType(enum_field_types type) {
    switch (type) {
    case MYSQL_TYPE_TINY:
    case MYSQL_TYPE_SHORT:
    case MYSQL_TYPE_LONG:
    case MYSQL_TYPE_INT24:
    case MYSQL_TYPE_LONGLONG:
    case MYSQL_TYPE_DECIMAL:
    case MYSQL_TYPE_NEWDECIMAL:
    case MYSQL_TYPE_FLOAT:
    case MYSQL_TYPE_DOUBLE:
    case MYSQL_TYPE_YEAR:
        return true;
    default:
        return false;
    }
}

// The two types that find() fetches as a binary double instead of as text.
bool isFloatType(enum_field_types type) {
    return type == MYSQL_TYPE_FLOAT || type == MYSQL_TYPE_DOUBLE;
}

// Takes server and client library codes alike. 2026 lies inside the client range tested under
// default, so it needs its own case or a TLS failure would be reported as an unreachable server.
// 2013, for example, has no case and becomes ServerUnreachable, while an unlisted server code such
// as 1064 becomes Io.
DbError errorOf(unsigned code) {
    switch (code) {
    case 0:
        return DbError::None;
    case 1044: // ER_DBACCESS_DENIED_ERROR
    case 1045: // ER_ACCESS_DENIED_ERROR
    case 1698: // ER_ACCESS_DENIED_NO_PASSWORD_ERROR
        return DbError::WrongPassword;
    case 1049: // ER_BAD_DB_ERROR
        return DbError::NoSuchDatabase;
    case 1146: // ER_NO_SUCH_TABLE
    case 1142: // ER_TABLEACCESS_DENIED_ERROR: none this user may read
        return DbError::NoSuchTable;
    case 1054: // ER_BAD_FIELD_ERROR
        return DbError::NoSuchColumn;
    case 1969: // ER_STATEMENT_TIMEOUT (MariaDB's max_statement_time)
    case 3024: // ER_QUERY_TIMEOUT (MySQL's max_execution_time)
        return DbError::TimedOut;
    case 2026: // CR_SSL_CONNECTION_ERROR
        return DbError::TlsRefused;
    default:
        // 2000 to 2999 are the client library's own: the connection could not be made or broke.
        return code >= 2000 && code < 3000 ? DbError::ServerUnreachable : DbError::Io;
    }
}

// The library has no keep-alive option of its own (see kKeepAliveIdleSeconds).
void keepAlive(int fd) {
    // With the constants of keptsource.h, a peer that vanished is noticed after about 30 + 3 * 10
    // = 60 idle seconds. SO_KEEPALIVE comes first because the three times mean nothing on a socket
    // that does not probe; their own results are ignored, as the system's defaults then apply.
    const int on = 1;
    if (fd < 0 || ::setsockopt(fd, SOL_SOCKET, SO_KEEPALIVE, &on, sizeof on) != 0)
        return; // a local socket takes none; nothing lost
    ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPIDLE, &kKeepAliveIdleSeconds, sizeof kKeepAliveIdleSeconds);
    ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPINTVL, &kKeepAliveIntervalSeconds, sizeof kKeepAliveIntervalSeconds);
    ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPCNT, &kKeepAliveProbes, sizeof kKeepAliveProbes);
}

using Outcome = LinkOutcome;

// One connection with its prepared look-up. Shared with the worker that uses it, so that a
// worker that overran still owns what it touches; closed by whoever lets go of it last.
struct Link {
    // The statement goes first, while the connection it belongs to is still open. Either pointer
    // may be null when connect() or prepare() stopped early.
    ~Link() {
        if (stmt)
            mysql_stmt_close(stmt);
        if (mysql)
            mysql_close(mysql);
    }

    // Copies the text at once, since the library's error text belongs to the handle and does not
    // outlive it or its next call.
    Outcome failed(unsigned code, const char* text) const {
        return {errorOf(code), QString::fromUtf8(text)};
    }
    Outcome failedHere() const { return failed(mysql_errno(mysql), mysql_error(mysql)); }
    // Statement errors are kept on the statement, not on the connection, so this must run before
    // the statement is closed.
    Outcome failedStatement() const { return failed(mysql_stmt_errno(stmt), mysql_stmt_error(stmt)); }

    // For a fresh Link only: it overwrites mysql without closing an earlier handle. On failure the
    // handle is left in place for the destructor. An Outcome left at its defaults means success.
    Outcome connect(const ServerUrl& url, const QByteArray& password) {
        mysql = mysql_init(nullptr);
        if (!mysql)
            return {DbError::Io, QStringLiteral("bellek yetmedi")};
        // Options count only when set between mysql_init() and mysql_real_connect().
        const unsigned timeout = kLibraryTimeoutSeconds;
        mysql_optionsv(mysql, MYSQL_OPT_CONNECT_TIMEOUT, &timeout);
        mysql_optionsv(mysql, MYSQL_OPT_READ_TIMEOUT, &timeout);
        mysql_optionsv(mysql, MYSQL_OPT_WRITE_TIMEOUT, &timeout);
        // Every text here goes out through toUtf8() and comes back through fromUtf8(), so the
        // session has to speak UTF-8, and utf8mb4 is the character set that also holds four-byte
        // characters.
        mysql_optionsv(mysql, MYSQL_SET_CHARSET_NAME, "utf8mb4");
        // Upper-cased, so ssl-mode=required works like REQUIRED. A missing or different value
        // matches none of the tests below, and a session without TLS is then accepted.
        const QString mode = url.option(QStringLiteral("ssl-mode")).value_or(QString()).toUpper();
        const my_bool yes = 1;
        if (mode == QLatin1String("REQUIRED") || mode == QLatin1String("VERIFY_CA") ||
            mode == QLatin1String("VERIFY_IDENTITY"))
            mysql_optionsv(mysql, MYSQL_OPT_SSL_ENFORCE, &yes);
        // The library checks chain and host name together: VERIFY_CA is checked as strictly.
        if (mode == QLatin1String("VERIFY_CA") || mode == QLatin1String("VERIFY_IDENTITY"))
            mysql_optionsv(mysql, MYSQL_OPT_SSL_VERIFY_SERVER_CERT, &yes);
        const std::pair<const char*, mysql_option> files[] = {
            {"ssl-ca", MYSQL_OPT_SSL_CA},
            {"ssl-cert", MYSQL_OPT_SSL_CERT},
            {"ssl-key", MYSQL_OPT_SSL_KEY},
            {"ssl-crl", MYSQL_OPT_SSL_CRL},
        };
        // Holds the converted paths until the connection is made, so that no pointer given to the
        // library dangles. When the vector grows, the QByteArrays move but their bytes stay where
        // they are.
        std::vector<QByteArray> keep;
        for (const auto& [name, option] : files)
            if (const auto value = url.option(QString::fromLatin1(name))) {
                keep.push_back(value->toUtf8());
                mysql_optionsv(mysql, option, keep.back().constData());
            }
        const QByteArray host = url.host.toUtf8();
        const QByteArray user = url.user.toUtf8();
        const QByteArray database = url.database.toUtf8();
        // A null host asks the library for its local default, which an empty host in the URL is
        // turned into.
        if (!mysql_real_connect(mysql, host.isEmpty() ? nullptr : host.constData(), user.constData(),
                                password.constData(), database.constData(), unsigned(url.port), nullptr, 0))
            return failedHere();
        // The library enforces TLS only together with the certificate check; without it, a
        // session that came up in the clear is refused here, before any query.
        if (!mysql_get_ssl_cipher(mysql) &&
            (mode == QLatin1String("REQUIRED") || mode == QLatin1String("VERIFY_CA") ||
             mode == QLatin1String("VERIFY_IDENTITY")))
            return {DbError::TlsRefused, QStringLiteral("TLS isteniyor, sunucu sunmuyor")};
        keepAlive(int(mysql_get_socket(mysql)));
        // The two servers name the limit differently and count it differently: MariaDB takes
        // seconds, with fractions, and MySQL takes milliseconds. A limit of 1500 ms would be sent
        // as 1.5 to the first and as 1500 to the second.
        const bool mariadb = QByteArray(mysql_get_server_info(mysql)).contains("MariaDB");
        const QByteArray timeoutSql =
            mariadb ? "SET SESSION max_statement_time = " + QByteArray::number(double(kServerStatementTimeout.count()) / 1000)
                    : "SET SESSION max_execution_time = " + QByteArray::number(qint64(kServerStatementTimeout.count()));
        // Read-only transactions make the server itself refuse a statement that writes to an
        // ordinary table, whatever the shop's query says. If either setting fails, the connection
        // is not used.
        if (mysql_query(mysql, timeoutSql.constData()) != 0 ||
            mysql_query(mysql, "SET SESSION TRANSACTION READ ONLY") != 0)
            return failedHere();
        return {};
    }

    // Makes stmt ready for the query and returns at once when it already is. Otherwise it replaces
    // the statement, checks its shape and records its columns. A failure leaves prepared empty, so
    // the next call starts again instead of running a half-checked statement.
    Outcome prepare(const EqualsQuery& query) {
        const bool shop = !query.statement.isEmpty();
        // The line break keeps the parts apart: without it, table "ab" with column "c" and table
        // "a" with column "bc" would share a key and the wrong statement would be reused.
        const QString key = shop ? QStringLiteral("sorgu\n") + query.statement
                                 : query.table + QLatin1Char('\n') + query.column;
        if (prepared == key)
            return {};
        QByteArray sql;
        if (shop) {
            const ShopQueryCheck check = checkShopQuery(query.statement, SqlDialect::MariaDb);
            if (!check.statement)
                return {DbError::QueryRefused, check.error};
            sql = check.statement->toUtf8();
        } else {
            // The names are quoted as identifiers because a parameter can stand only for a value.
            // IS NULL yields 0 or 1, so filled values sort before NULL: of three rows for one
            // barcode with urun NULL, "B" and "A", the one with "A" is returned. Duplicates thus
            // give the same answer on each scan. Both names go into one arg() call, so a %1 or %2
            // inside a name is not replaced in turn.
            sql = QStringLiteral("SELECT %1, urun, satis FROM %2 WHERE %1 = ? "
                                 "ORDER BY urun IS NULL, urun, satis IS NULL, satis LIMIT 1")
                      .arg(quoteServerIdentifier(u'`', query.column), quoteServerIdentifier(u'`', query.table))
                      .toUtf8();
        }
        if (stmt)
            mysql_stmt_close(stmt);
        // Cleared before the new attempt: the statement the old key stood for is already closed.
        prepared.clear();
        stmt = mysql_stmt_init(mysql);
        if (!stmt)
            return failedHere();
        if (mysql_stmt_prepare(stmt, sql.constData(), static_cast<unsigned long>(sql.size())) != 0) {
            // The error is read before the close, which frees the statement that holds it.
            Outcome outcome = failedStatement();
            mysql_stmt_close(stmt);
            stmt = nullptr;
            return outcome;
        }
        // find() binds exactly one MYSQL_BIND, and the library reads as many as the statement has
        // parameters, so another count must not get past this point.
        if (mysql_stmt_param_count(stmt) != 1)
            return {DbError::QueryRefused, QStringLiteral("sunucu sorguda bir değil %1 parametre buldu")
                                               .arg(mysql_stmt_param_count(stmt))};
        MYSQL_RES* meta = mysql_stmt_result_metadata(stmt);
        // A statement that prepares but yields no result set has no metadata.
        if (!meta)
            return {DbError::QueryRefused, QStringLiteral("sorgu satır döndürmüyor")};
        const MYSQL_FIELD* fields = mysql_fetch_fields(meta);
        types.clear();
        names.clear();
        for (unsigned i = 0; i < mysql_num_fields(meta); ++i) {
            // Copied out, because fields points into meta, which is freed right after the loop.
            types.push_back(fields[i].type);
            names.push_back(QString::fromUtf8(fields[i].name));
        }
        mysql_free_result(meta);
        // Only the shop's query can lack a needed column; the statement built above names its
        // columns itself.
        if (shop) {
            if (const std::optional<QString> missing = missingResultColumn(QStringList(names.begin(), names.end())))
                return {DbError::QueryRefused, QStringLiteral("sorgunun sonucunda %1 sütunu yok (sütunlar: %2)")
                                                   .arg(*missing, QStringList(names.begin(), names.end())
                                                                      .join(QStringLiteral(", ")))};
        }
        // types[0] is the key column because the built SELECT lists it first. In a shop's query
        // the first column may be anything, so nothing is concluded from it.
        numberKey = !shop && isNumberType(types[0]);
        // Set last, once all checks have passed, since a matching key skips them.
        prepared = key;
        return {};
    }

    // Runs the look-up and reads at most one row. No match is not an error: the answer then has no
    // row. message is written only on failure.
    ServerAnswer find(const EqualsQuery& query, QString& message) {
        auto fail = [&](const Outcome& outcome) {
            message = outcome.message;
            return ServerAnswer{outcome.error, std::nullopt};
        };
        if (const Outcome outcome = prepare(query); outcome.error != DbError::None)
            return fail(outcome);
        // The server compares a number column with text by converting the text, so "12ab" would
        // match the barcode 12. This has to follow prepare(), which sets numberKey.
        if (numberKey && !isWholeNumberText(query.parameter))
            return fail({DbError::Io, QStringLiteral("barkod sütunu sayı, barkod rakamlardan oluşmuyor")});

        // The barcode is sent as text even for a number column, and the server converts it. The
        // binding only points at these two locals, so they must live until the statement has been
        // executed.
        QByteArray parameter = query.parameter.toUtf8();
        unsigned long parameterLength = static_cast<unsigned long>(parameter.size());
        MYSQL_BIND in{};
        in.buffer_type = MYSQL_TYPE_STRING;
        in.buffer = parameter.data();
        in.buffer_length = parameterLength;
        in.length = &parameterLength;
        if (mysql_stmt_bind_param(stmt, &in) != 0 || mysql_stmt_execute(stmt) != 0)
            return fail(failedStatement());

        // The bindings point into these vectors, so they get their full size here and must not
        // grow while bound.
        const std::size_t count = types.size();
        std::vector<MYSQL_BIND> out(count);
        std::vector<QByteArray> text(count);
        std::vector<double> number(count);
        std::vector<unsigned long> length(count);
        std::vector<my_bool> isNull(count);
        std::vector<my_bool> truncated(count);
        for (std::size_t i = 0; i < count; ++i) {
            out[i].is_null = &isNull[i];
            out[i].length = &length[i];
            out[i].error = &truncated[i];
            // Floating types are taken as a double. The rest is asked for as text, so a decimal
            // such as 12.50 arrives digit for digit and never passes through binary rounding.
            if (isFloatType(types[i])) {
                out[i].buffer_type = MYSQL_TYPE_DOUBLE;
                out[i].buffer = &number[i];
            } else {
                text[i].resize(256);
                out[i].buffer_type = MYSQL_TYPE_STRING;
                out[i].buffer = text[i].data();
                out[i].buffer_length = 256;
            }
        }
        if (mysql_stmt_bind_result(stmt, out.data()) != 0)
            return fail(failedStatement());
        const int fetched = mysql_stmt_fetch(stmt);
        ServerAnswer answer;
        // Truncated still means that a row was fetched; a text longer than its 256-byte buffer is
        // completed below.
        if (fetched == 0 || fetched == MYSQL_DATA_TRUNCATED) {
            ServerRow row;
            for (unsigned i = 0; i < count; ++i) {
                row.columns.push_back(names[i]);
                FieldValue value;
                // A NULL is stored as a FieldValue left at its defaults. That differs from the
                // std::nullopt used below for a value that could not be fetched.
                if (isNull[i]) {
                    row.values.emplace_back(value);
                    continue;
                }
                if (isFloatType(types[i])) {
                    value.kind = FieldValue::Kind::Double;
                    value.number = number[i];
                    row.values.emplace_back(value);
                    continue;
                }
                // length holds the value's full size even when the buffer was too small: a
                // 300-byte text reports 300, the buffer grows to 300 and the column is read again
                // from offset 0. Growing may move the buffer away from where out[i] points, so
                // fetching another row would need new bindings.
                if (length[i] > 256) {
                    // A long text: fetched again, whole.
                    text[i].resize(qsizetype(length[i]));
                    MYSQL_BIND again{};
                    again.buffer_type = MYSQL_TYPE_STRING;
                    again.buffer = text[i].data();
                    again.buffer_length = length[i];
                    again.length = &length[i];
                    if (mysql_stmt_fetch_column(stmt, &again, i, 0) != 0) {
                        row.values.emplace_back(std::nullopt);
                        continue;
                    }
                }
                // Cuts the buffer to the value: a 5-byte text sits in a buffer of 256.
                const QByteArray bytes(text[i].constData(), qsizetype(length[i]));
                if (isNumberType(types[i])) {
                    value.kind = FieldValue::Kind::Exact;
                    value.exact = QString::fromLatin1(bytes);
                } else {
                    value.kind = FieldValue::Kind::Text;
                    value.text = QString::fromUtf8(bytes);
                }
                row.values.emplace_back(value);
            }
            answer.row = std::move(row);
        } else if (fetched != MYSQL_NO_DATA) {
            return fail(failedStatement());
        }
        // Drops rows that were not read, as a shop's query may return more than one, since the
        // connection takes no other command while a result is pending. The statement stays
        // prepared for the next scan.
        mysql_stmt_free_result(stmt);
        mysql_stmt_reset(stmt);
        return answer;
    }

    // A query without parameters, through the text protocol; rows of nullable texts.
    using Rows = std::vector<std::vector<std::optional<QString>>>;
    // std::nullopt means that the query failed or returned no result set; a result without rows is
    // an empty Rows.
    std::optional<Rows> rows(const QByteArray& sql) {
        if (mysql_query(mysql, sql.constData()) != 0)
            return std::nullopt;
        // Fetches the whole result to the client, so the connection is free for the next query.
        MYSQL_RES* result = mysql_store_result(mysql);
        if (!result)
            return std::nullopt;
        Rows out;
        const unsigned columns = mysql_num_fields(result);
        while (MYSQL_ROW row = mysql_fetch_row(result)) {
            // The lengths are needed because a value may contain zero bytes.
            const unsigned long* lengths = mysql_fetch_lengths(result);
            std::vector<std::optional<QString>> values;
            for (unsigned i = 0; i < columns; ++i)
                values.push_back(row[i] ? std::optional<QString>(QString::fromUtf8(row[i], qsizetype(lengths[i])))
                                        : std::nullopt);
            out.push_back(std::move(values));
        }
        mysql_free_result(result);
        return out;
    }

    // Makes a string literal, quotes included, for rows(), which takes no parameters; it is not
    // for identifiers. At worst each byte is escaped to two and a zero is added: the 3 bytes a'b
    // get a buffer of 7, of which 4 are used when the quote gets a backslash. The resize cuts off
    // the rest.
    QByteArray quoted(const QString& text) {
        const QByteArray raw = text.toUtf8();
        QByteArray escaped(raw.size() * 2 + 1, '\0');
        escaped.resize(qsizetype(mysql_real_escape_string(mysql, escaped.data(), raw.constData(),
                                                          static_cast<unsigned long>(raw.size()))));
        return '\'' + escaped + '\'';
    }

    // Describes a table or view of the connected database. If the column list cannot be read, the
    // facts are returned as they started, without found being set.
    ServerTableFacts table(const QString& name, const QString& keyColumn) {
        ServerTableFacts facts;
        const std::optional<Rows> columns =
            rows("SELECT COLUMN_NAME, COLUMN_TYPE, DATA_TYPE FROM information_schema.COLUMNS WHERE "
                 "TABLE_SCHEMA = DATABASE() AND TABLE_NAME = " +
                 quoted(name) + " ORDER BY ORDINAL_POSITION");
        if (!columns)
            return facts;
        // Matched against DATA_TYPE, the bare type name; COLUMN_TYPE, such as decimal(10,2), is
        // kept for display.
        static const QStringList numbers{"tinyint", "smallint", "mediumint", "int",   "bigint",
                                         "decimal", "float",    "double",    "year"};
        static const QStringList texts{"char", "varchar", "tinytext", "text", "mediumtext", "longtext"};
        for (const auto& row : *columns) {
            const QString type = row[2].value_or(QString()).toLower();
            facts.columns.push_back(
                {row[0].value_or(QString()), row[1].value_or(QString()), numbers.contains(type), texts.contains(type)});
        }
        // information_schema answers an unknown table with no rows and not with an error, so an
        // empty list means not found.
        facts.found = !facts.columns.empty();
        if (!facts.found)
            return facts;
        const QByteArray table = quoteServerIdentifier(u'`', name).toUtf8();
        // EXPLAIN: id, select_type, table, type, possible_keys, key, key_len, ref, rows, Extra.
        if (const auto plan = rows("EXPLAIN SELECT 1 FROM " + table); plan && !plan->empty() && (*plan)[0].size() > 8)
            if (const auto count = (*plan)[0][8])
                facts.rows = count->toLongLong();
        // EXPLAIN would fail on a column that does not exist, so the plan is asked for only when
        // the key column is there. Case is ignored, as the server ignores it in column names.
        bool hasKey = false;
        for (const ServerColumn& c : facts.columns)
            hasKey = hasKey || c.name.compare(keyColumn, Qt::CaseInsensitive) == 0;
        if (hasKey)
            if (const auto plan = rows("EXPLAIN SELECT * FROM " + table + " WHERE " +
                                       quoteServerIdentifier(u'`', keyColumn).toUtf8() + " = '0'");
                plan && !plan->empty() && (*plan)[0].size() > 5) {
                facts.planKnown = true;
                facts.index = (*plan)[0][5];
            }
        return facts;
    }

    // The shop's query described: its columns from the prepared statement, its plan from
    // EXPLAIN with a constant in the barcode's place.
    std::optional<ServerTableFacts> describeQuery(const ShopQueryCheck& check, QString& message) {
        // A statement of its own, so that describing a query leaves the look-up's stmt and
        // prepared untouched. check.statement must be set, which queryFacts() makes sure of.
        MYSQL_STMT* probe = mysql_stmt_init(mysql);
        if (!probe)
            return std::nullopt;
        const QByteArray sql = check.statement->toUtf8();
        std::optional<ServerTableFacts> facts;
        if (mysql_stmt_prepare(probe, sql.constData(), static_cast<unsigned long>(sql.size())) != 0) {
            message = QString::fromUtf8(mysql_stmt_error(probe));
        } else if (MYSQL_RES* meta = mysql_stmt_result_metadata(probe)) {
            facts.emplace();
            facts->found = true;
            const MYSQL_FIELD* fields = mysql_fetch_fields(meta);
            for (unsigned i = 0; i < mysql_num_fields(meta); ++i) {
                // Text and binary long columns share the type MYSQL_TYPE_BLOB; charsetnr 63 marks
                // the binary ones, as in fieldTypeName().
                const bool text = fields[i].type == MYSQL_TYPE_VAR_STRING || fields[i].type == MYSQL_TYPE_STRING ||
                                  (fields[i].type == MYSQL_TYPE_BLOB && fields[i].charsetnr != 63);
                facts->columns.push_back({QString::fromUtf8(fields[i].name), fieldTypeName(fields[i]),
                                          isNumberType(fields[i].type), text});
            }
            mysql_free_result(meta);
            // EXPLAIN goes through rows(), which cannot bind, so the one character at mark gives
            // way to a constant: "= ?" becomes "= '0'". mark counts in the QString, so the
            // replacement has to come before toUtf8().
            QString explained = *check.statement;
            explained.replace(check.mark, 1, QStringLiteral("'0'"));
            if (const auto plan = rows("EXPLAIN " + explained.toUtf8())) {
                facts->planKnown = true;
                QStringList keys;
                for (const auto& row : *plan)
                    if (row.size() > 5 && row[5])
                        keys << *row[5];
                if (!keys.isEmpty())
                    facts->index = keys.join(QStringLiteral(", "));
            }
        } else {
            message = QStringLiteral("sorgu satır döndürmüyor");
        }
        mysql_stmt_close(probe);
        return facts;
    }

    // Names a column from the result's metadata, for a shop's query whose columns need not belong
    // to a single table. The names are approximate: INT24 is shown as int, and the long text types
    // all as text.
    static QString fieldTypeName(const MYSQL_FIELD& field) {
        switch (field.type) {
        case MYSQL_TYPE_NEWDECIMAL:
        case MYSQL_TYPE_DECIMAL:
            // The length counts the sign and, if there are decimals, the point. A signed
            // decimal(10,2) reports 12, and 12 - 2 gives 10; a signed decimal(10,0) reports 11,
            // and 11 - 1 gives 10.
            return QStringLiteral("decimal(%1,%2)").arg(field.length - (field.decimals ? 2 : 1)).arg(field.decimals);
        case MYSQL_TYPE_TINY:
            return QStringLiteral("tinyint");
        case MYSQL_TYPE_SHORT:
            return QStringLiteral("smallint");
        case MYSQL_TYPE_LONG:
        case MYSQL_TYPE_INT24:
            return QStringLiteral("int");
        case MYSQL_TYPE_LONGLONG:
            return QStringLiteral("bigint");
        case MYSQL_TYPE_FLOAT:
            return QStringLiteral("float");
        case MYSQL_TYPE_DOUBLE:
            return QStringLiteral("double");
        case MYSQL_TYPE_VAR_STRING:
            return QStringLiteral("varchar");
        case MYSQL_TYPE_STRING:
            return QStringLiteral("char");
        case MYSQL_TYPE_BLOB:
            return field.charsetnr == 63 ? QStringLiteral("blob") : QStringLiteral("text");
        default:
            return QStringLiteral("tür %1").arg(int(field.type));
        }
    }

    MYSQL* mysql = nullptr;
    MYSQL_STMT* stmt = nullptr;
    // The key of the query that stmt was prepared for; empty while there is no statement that
    // passed the checks.
    QString prepared;
    // types and names run in step, by position in the result of the prepared statement.
    std::vector<enum_field_types> types;
    std::vector<QString> names;
    bool numberKey = false; // the equality look-up's key column holds numbers
};

// mysql_library_init() is not thread-safe, and mysql_init() would otherwise call it on whichever
// thread connects first. call_once makes it run a single time before a source can connect.
void initLibrary() {
    static std::once_flag once;
    std::call_once(once, [] { mysql_library_init(0, nullptr, nullptr); });
}

// Adds the MariaDB side to BlockingSource: the descriptions and the test for a dead connection.
// Work that queries the server goes through onLink(), with a Link and a place for a message.
class MariaDbSource final : public BlockingSource<Link> {
public:
    MariaDbSource(ServerUrl url, const QString& password) : BlockingSource(std::move(url), password.toUtf8()) {
        initLibrary();
    }

    // Needs only a connection: version and cipher are what the library kept from the handshake, so
    // no query is sent.
    std::optional<ServerFacts> facts(Deadline deadline) override {
        if (connect(deadline) != DbError::None)
            return std::nullopt;
        ServerFacts facts;
        const QString info = QString::fromUtf8(mysql_get_server_info(link_->mysql));
        facts.product = info.contains(QLatin1String("MariaDB")) ? QStringLiteral("MariaDB") : QStringLiteral("MySQL");
        facts.version = info;
        if (const char* cipher = mysql_get_ssl_cipher(link_->mysql)) {
            facts.encrypted = true;
            facts.cipher = QString::fromUtf8(cipher);
        }
        return facts;
    }

    std::optional<ServerTableFacts> tableFacts(const QString& table, const QString& keyColumn,
                                               Deadline deadline) override {
        // The lambda captures copies, because a worker that overran may still be using them after
        // this call has returned.
        return onLink<ServerTableFacts>(
            deadline, [table, keyColumn](Link& link, QString&) { return link.table(table, keyColumn); });
    }

    std::optional<ServerTableFacts> queryFacts(const QString& statement, Deadline deadline) override {
        // Checked before a connection is asked for, so a refused query costs no round trip and
        // leaves its reason in message_.
        const ShopQueryCheck check = checkShopQuery(statement, SqlDialect::MariaDb);
        if (!check.statement) {
            message_ = check.error;
            return std::nullopt;
        }
        // Two layers of optional: the outer one is empty when the work gave no result, the inner
        // one when describeQuery() had nothing to describe. value_or() folds both into one empty
        // answer.
        return onLink<std::optional<ServerTableFacts>>(deadline, [check](Link& link, QString& message) {
                   return link.describeQuery(check, message);
               }).value_or(std::nullopt);
    }

private:
    // A time-out of 0 makes poll() return at once. Its 0 means a silent and therefore usable
    // connection; data, a hang-up or an error gives another value and counts as gone.
    bool stillThere(const Link& link) const override {
        pollfd entry{int(mysql_get_socket(link.mysql)), POLLIN, 0};
        // Nothing is expected between look-ups: something to read is the end of the connection.
        return ::poll(&entry, 1, 0) == 0;
    }
};

} // namespace

std::unique_ptr<ServerSource> makeMariaDbSource(const ServerUrl& url, const QString& password) {
    return std::make_unique<MariaDbSource>(url, password);
}

} // namespace platform
