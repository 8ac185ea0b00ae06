#include "odbcsource.h"

#include "blockingsource.h"
#include "clocalescope.h"
#include "keptsource.h"
#include "odbcstring.h"
#include "servertext.h"
#include "shopquery.h"

#include <mutex>
#include <sql.h>
#include <sqlext.h>
#include <sqlucode.h>
#include <string>
#include <vector>

namespace platform {

namespace {

static_assert(sizeof(SQLWCHAR) == sizeof(char16_t), "the driver manager's wide characters are UTF-16");

// Whole seconds, a second past the look-up's bound (as for MariaDB): they end the work of a
// look-up that has been given up on, and a driver's own "time-out" never reaches a caller that
// woke late at its bound in place of the time-out it is.
constexpr SQLULEN kLibraryTimeoutSeconds = SQLULEN(kLookupBudget.count() / 1000 + 1);
constexpr SQLULEN kQueryTimeoutSeconds = SQLULEN((kServerStatementTimeout.count() + 999) / 1000);

const SQLWCHAR* wide(const QString& text) {
    return reinterpret_cast<const SQLWCHAR*>(text.utf16());
}

QString fromWide(const SQLWCHAR* text, qsizetype length) {
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(text), length);
}

SQLPOINTER number(SQLULEN value) {
    return reinterpret_cast<SQLPOINTER>(static_cast<uintptr_t>(value));
}

struct Diagnostic {
    QString state;
    SQLINTEGER native = 0;
    QString text;
};

std::vector<Diagnostic> diagnosticsOf(SQLSMALLINT type, SQLHANDLE handle) {
    std::vector<Diagnostic> found;
    for (SQLSMALLINT record = 1; handle && record <= 8; ++record) {
        SQLWCHAR state[6]{};
        SQLWCHAR text[1024]{};
        SQLINTEGER native = 0;
        SQLSMALLINT length = 0;
        const SQLRETURN rc =
            SQLGetDiagRecW(type, handle, record, state, &native, text, SQLSMALLINT(std::size(text)), &length);
        if (!SQL_SUCCEEDED(rc))
            break;
        found.push_back(
            {fromWide(state, 5), native,
             fromWide(text, std::min<qsizetype>(length, qsizetype(std::size(text)) - 1)).trimmed()});
    }
    return found;
}

bool isNumberType(SQLSMALLINT type) {
    switch (type) {
    case SQL_TINYINT:
    case SQL_SMALLINT:
    case SQL_INTEGER:
    case SQL_BIGINT:
    case SQL_DECIMAL:
    case SQL_NUMERIC:
    case SQL_REAL:
    case SQL_FLOAT:
    case SQL_DOUBLE:
    case SQL_BIT:
        return true;
    default:
        return false;
    }
}

bool isTextType(SQLSMALLINT type) {
    switch (type) {
    case SQL_CHAR:
    case SQL_VARCHAR:
    case SQL_LONGVARCHAR:
    case SQL_WCHAR:
    case SQL_WVARCHAR:
    case SQL_WLONGVARCHAR:
        return true;
    default:
        return false;
    }
}

// The driver's text of an exact number in C-locale digits ("12000.50", "-.5"), or nullopt.
std::optional<QString> exactDigits(QByteArray text) {
    text = text.trimmed();
    QByteArray sign;
    if (text.startsWith('-') || text.startsWith('+')) {
        if (text.startsWith('-'))
            sign = "-";
        text.remove(0, 1);
    }
    if (text.startsWith('.'))
        text.prepend('0');
    int points = 0;
    for (const char c : text) {
        if (c == '.')
            ++points;
        else if (c < '0' || c > '9')
            return std::nullopt;
    }
    if (text.isEmpty() || points > 1 || text.endsWith('.'))
        return std::nullopt;
    return QString::fromLatin1(sign + text);
}

using Outcome = LinkOutcome;

// One column of the look-up's result as the driver describes it.
struct Column {
    QString name;
    SQLSMALLINT type = SQL_UNKNOWN_TYPE;
    QString typeName; // the engine's own ("numeric", "nvarchar")
};

// One connection with its prepared look-up. Shared with the workers that use it, so that a
// worker that overran still owns what it touches; freed by whoever lets go of it last.
struct Link {
    ~Link() {
        const CLocaleScope c;
        if (stmt)
            SQLFreeHandle(SQL_HANDLE_STMT, stmt);
        if (connected)
            SQLDisconnect(dbc);
        if (dbc)
            SQLFreeHandle(SQL_HANDLE_DBC, dbc);
        if (env)
            SQLFreeHandle(SQL_HANDLE_ENV, env);
    }

    // The failure on handle, in the caller's kinds; the password never appears in the text.
    Outcome failed(SQLSMALLINT type, SQLHANDLE handle) const {
        const std::vector<Diagnostic> found = diagnosticsOf(type, handle);
        Outcome outcome{DbError::Io, QString()};
        QStringList texts;
        for (const Diagnostic& d : found)
            texts << QStringLiteral("[%1] %2").arg(d.state, d.text);
        outcome.message = texts.join(QLatin1Char(' '));
        if (!password.isEmpty())
            outcome.message.replace(password, QStringLiteral("***"));
        outcome.error = errorOf(found);
        if (outcome.error == DbError::Io && type != SQL_HANDLE_ENV && dead())
            outcome.error = DbError::ServerUnreachable;
        return outcome;
    }

    static DbError errorOf(const std::vector<Diagnostic>& found) {
        for (const Diagnostic& d : found) {
            const QString& s = d.state;
            // A driver named that is not registered, or whose library is not there.
            if (s == QLatin1String("IM002") || s == QLatin1String("IM003") ||
                d.text.contains(QLatin1String("Can't open lib")))
                return DbError::DriverMissing;
            // PostgreSQL's own codes travel in the text; MariaDB's and SQL Server's as native errors.
            if (s == QLatin1String("28000") || d.text.contains(QLatin1String("28P01")) ||
                d.text.contains(QLatin1String("no password supplied")) ||
                d.text.contains(QLatin1String("password authentication failed")) || d.native == 1045 ||
                d.native == 1044 || d.native == 1698 || d.native == 18456)
                return DbError::WrongPassword;
            if (d.text.contains(QLatin1String("3D000")) || d.native == 1049 || d.native == 4060 ||
                (d.text.contains(QLatin1String("database \"")) &&
                 d.text.contains(QLatin1String("does not exist"))))
                return DbError::NoSuchDatabase;
            if (s == QLatin1String("HYT00") || s == QLatin1String("HYT01") || s == QLatin1String("57014") ||
                d.native == 1969 || d.native == 3024)
                return DbError::TimedOut;
            // MariaDB answers a table the user may not read (1142) as it answers one not there.
            if (s == QLatin1String("42S02") || s == QLatin1String("42P01") || d.native == 208 ||
                d.native == 1146 || d.native == 1142)
                return DbError::NoSuchTable;
            if (s == QLatin1String("42S22") || s == QLatin1String("42703") || d.native == 207 ||
                d.native == 1054)
                return DbError::NoSuchColumn;
            if (s.startsWith(QLatin1String("08"))) {
                if (d.text.contains(QLatin1String("SSL"), Qt::CaseInsensitive) ||
                    d.text.contains(QLatin1String("TLS")) || d.native == 2026)
                    return DbError::TlsRefused;
                return DbError::ServerUnreachable;
            }
        }
        return DbError::Io;
    }

    // What the driver knows without asking the server (MariaDB's driver asks it).
    bool dead() const {
        if (!connected)
            return true;
        SQLUINTEGER state = SQL_CD_FALSE;
        return SQL_SUCCEEDED(SQLGetConnectAttrW(dbc, SQL_ATTR_CONNECTION_DEAD, &state, 0, nullptr)) &&
               state == SQL_CD_TRUE;
    }

    QString info(SQLUSMALLINT what) const {
        SQLWCHAR text[256]{};
        SQLSMALLINT length = 0;
        if (!SQL_SUCCEEDED(SQLGetInfoW(dbc, what, text, SQLSMALLINT(sizeof text), &length)))
            return QString();
        return fromWide(text, std::min<qsizetype>(length / SQLSMALLINT(sizeof(SQLWCHAR)), 255));
    }

    // A statement without parameters, on a handle of its own; only whether it succeeded.
    bool run(const QString& sql) {
        SQLHSTMT h = SQL_NULL_HSTMT;
        if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, dbc, &h)))
            return false;
        const bool ok = SQL_SUCCEEDED(SQLExecDirectW(h, const_cast<SQLWCHAR*>(wide(sql)), SQL_NTS));
        SQLFreeHandle(SQL_HANDLE_STMT, h);
        return ok;
    }

    Outcome connect(const ServerUrl& url, const QByteArray& secret) {
        const CLocaleScope c;
        password = QString::fromUtf8(secret);
        const bool wantsTls = odbcStringAsksForTls(url.odbc);
        if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env)) ||
            !SQL_SUCCEEDED(SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, number(SQL_OV_ODBC3), 0)))
            return {DbError::Io, QStringLiteral("ODBC sürücü yöneticisi başlatılamadı")};
        if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_DBC, env, &dbc)))
            return failed(SQL_HANDLE_ENV, env);
        // Drivers that do not know an attribute say so and go on; none of these is essential.
        SQLSetConnectAttrW(dbc, SQL_ATTR_LOGIN_TIMEOUT, number(kLibraryTimeoutSeconds), 0);
        SQLSetConnectAttrW(dbc, SQL_ATTR_CONNECTION_TIMEOUT, number(kLibraryTimeoutSeconds), 0);
        SQLSetConnectAttrW(dbc, SQL_ATTR_ACCESS_MODE, number(SQL_MODE_READ_ONLY), 0);
        const QString text = odbcStringWithPassword(url.odbc, password);
        const SQLRETURN rc = SQLDriverConnectW(dbc, nullptr, const_cast<SQLWCHAR*>(wide(text)), SQL_NTS,
                                               nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT);
        if (!SQL_SUCCEEDED(rc))
            return failed(SQL_HANDLE_DBC, dbc);
        connected = true;
        SQLSetConnectAttrW(dbc, SQL_ATTR_ACCESS_MODE, number(SQL_MODE_READ_ONLY), 0);
        dbms = info(SQL_DBMS_NAME);
        const QString quoteText = info(SQL_IDENTIFIER_QUOTE_CHAR).trimmed();
        quote = quoteText.isEmpty() ? u'"' : quoteText[0].unicode();
        // Where the engine has them, a read-only session and a statement time-out on the server
        // side, set once: PostgreSQL's driver would otherwise send the query time-out before
        // every statement, a round trip of its own at each scan.
        bool serverTimeout = false;
        if (dbms.contains(QLatin1String("PostgreSQL"), Qt::CaseInsensitive)) {
            run(QStringLiteral("SET SESSION CHARACTERISTICS AS TRANSACTION READ ONLY"));
            serverTimeout =
                run(QStringLiteral("SET statement_timeout = %1").arg(kServerStatementTimeout.count()));
        } else if (isMySql()) {
            run(QStringLiteral("SET SESSION TRANSACTION READ ONLY"));
            serverTimeout = run(dbms.contains(QLatin1String("MariaDB"), Qt::CaseInsensitive)
                                    ? QStringLiteral("SET SESSION max_statement_time = %1")
                                          .arg(double(kServerStatementTimeout.count()) / 1000)
                                    : QStringLiteral("SET SESSION max_execution_time = %1")
                                          .arg(kServerStatementTimeout.count()));
        }
        // A driver may take a demand for TLS and still connect in the clear where the server
        // offers none: what the server says of the session decides.
        if (wantsTls && sessionCipher().value_or(QStringLiteral("?")).isEmpty())
            return {DbError::TlsRefused, QStringLiteral("TLS isteniyor, oturum şifrelenmemiş")};
        if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, dbc, &stmt)))
            return failed(SQL_HANDLE_DBC, dbc);
        if (!serverTimeout)
            SQLSetStmtAttrW(stmt, SQL_ATTR_QUERY_TIMEOUT, number(kQueryTimeoutSeconds), 0);
        return {};
    }

    // From another thread: ends the look-up's statement if it is still running.
    void cancel() {
        const std::lock_guard lock(running);
        if (stmt)
            SQLCancel(stmt);
    }

    // Prepares sql on h and reads the columns of its result; for the shop's query, refuses one
    // without urun or satis or with other than one parameter.
    Outcome prepareOn(SQLHSTMT h, const QString& sql, bool shop, std::vector<Column>& described) {
        if (!SQL_SUCCEEDED(SQLPrepareW(h, const_cast<SQLWCHAR*>(wide(sql)), SQL_NTS)))
            return failed(SQL_HANDLE_STMT, h);
        SQLSMALLINT count = 0;
        if (!SQL_SUCCEEDED(SQLNumResultCols(h, &count)))
            return failed(SQL_HANDLE_STMT, h);
        described.clear();
        for (SQLUSMALLINT i = 1; i <= SQLUSMALLINT(count); ++i) {
            SQLWCHAR name[256]{};
            SQLSMALLINT length = 0;
            Column column;
            SQLULEN size = 0;
            SQLSMALLINT digits = 0;
            SQLSMALLINT nullable = 0;
            if (!SQL_SUCCEEDED(SQLDescribeColW(h, i, name, SQLSMALLINT(std::size(name)), &length,
                                               &column.type, &size, &digits, &nullable)))
                return failed(SQL_HANDLE_STMT, h);
            column.name = fromWide(name, std::min<qsizetype>(length, 255));
            SQLWCHAR typeName[128]{};
            SQLSMALLINT typeLength = 0;
            if (SQL_SUCCEEDED(SQLColAttributeW(h, i, SQL_DESC_TYPE_NAME, typeName,
                                               SQLSMALLINT(sizeof typeName), &typeLength, nullptr)))
                column.typeName = fromWide(typeName, std::min<qsizetype>(typeLength / 2, 127));
            described.push_back(column);
        }
        if (shop) {
            QStringList names;
            for (const Column& column : described)
                names << column.name;
            if (const std::optional<QString> missing = missingResultColumn(names))
                return {DbError::QueryRefused,
                        QStringLiteral("sorgunun sonucunda %1 sütunu yok (sütunlar: %2)")
                            .arg(*missing, names.join(QStringLiteral(", ")))};
            SQLSMALLINT parameters = 0;
            if (SQL_SUCCEEDED(SQLNumParams(h, &parameters)) && parameters != 1)
                return {DbError::QueryRefused,
                        QStringLiteral("sürücü sorguda bir değil %1 parametre buldu").arg(parameters)};
        }
        return {};
    }

    Outcome prepare(const QString& sql, bool shop) {
        if (prepared == sql)
            return {};
        prepared.clear();
        SQLFreeStmt(stmt, SQL_CLOSE);
        SQLFreeStmt(stmt, SQL_RESET_PARAMS);
        if (const Outcome outcome = prepareOn(stmt, sql, shop, columns); outcome.error != DbError::None)
            return outcome;
        prepared = sql;
        return {};
    }

    // The shop's query prepared on a handle of its own: the columns of its result. ODBC has no
    // common way to show a plan, so whether it reads an index is not known.
    std::optional<ServerTableFacts> describeQuery(const EqualsQuery& query, QString& message) {
        QString sql;
        if (const Outcome outcome = statementFor(query, sql); outcome.error != DbError::None) {
            message = outcome.message;
            return std::nullopt;
        }
        SQLHSTMT h = SQL_NULL_HSTMT;
        if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, dbc, &h)))
            return std::nullopt;
        std::vector<Column> described;
        const Outcome outcome = prepareOn(h, sql, true, described);
        SQLFreeHandle(SQL_HANDLE_STMT, h);
        if (outcome.error != DbError::None) {
            message = outcome.message;
            return std::nullopt;
        }
        ServerTableFacts facts;
        facts.found = true;
        for (const Column& column : described)
            facts.columns.push_back(
                {column.name, column.typeName, isNumberType(column.type), isTextType(column.type)});
        return facts;
    }

    // The value of column i (from 1) of the current row, read as the driver's wide text, its
    // exact digits, or a double for the floating types.
    std::optional<FieldValue> value(SQLUSMALLINT i, SQLSMALLINT type) {
        FieldValue value;
        SQLLEN indicator = 0;
        switch (type) {
        case SQL_REAL:
        case SQL_FLOAT:
        case SQL_DOUBLE: {
            double number = 0;
            if (!SQL_SUCCEEDED(SQLGetData(stmt, i, SQL_C_DOUBLE, &number, sizeof number, &indicator)))
                return std::nullopt;
            if (indicator == SQL_NULL_DATA)
                return value;
            value.kind = FieldValue::Kind::Double;
            value.number = number;
            return value;
        }
        case SQL_BIT:
        case SQL_TINYINT:
        case SQL_SMALLINT:
        case SQL_INTEGER:
        case SQL_BIGINT:
        case SQL_DECIMAL:
        case SQL_NUMERIC: {
            char digits[128]{};
            if (!SQL_SUCCEEDED(SQLGetData(stmt, i, SQL_C_CHAR, digits, sizeof digits, &indicator)))
                return std::nullopt;
            if (indicator == SQL_NULL_DATA)
                return value;
            std::optional<QString> exact = exactDigits(QByteArray(digits));
            if (!exact)
                return std::nullopt;
            value.kind = FieldValue::Kind::Exact;
            value.exact = type == SQL_BIT
                              ? (*exact == QLatin1String("0") ? QStringLiteral("0") : QStringLiteral("-1"))
                              : *exact;
            return value;
        }
        case SQL_BINARY:
        case SQL_VARBINARY:
        case SQL_LONGVARBINARY:
            return std::nullopt;
        default:
            break;
        }
        // Text in pieces: a piece ends in its terminating NUL while more is to come.
        std::u16string text;
        SQLWCHAR piece[512];
        for (;;) {
            const SQLRETURN rc = SQLGetData(stmt, i, SQL_C_WCHAR, piece, sizeof piece, &indicator);
            if (rc == SQL_NO_DATA)
                break;
            if (!SQL_SUCCEEDED(rc))
                return std::nullopt;
            if (indicator == SQL_NULL_DATA)
                return value;
            const qsizetype room = qsizetype(std::size(piece)) - 1;
            const qsizetype got = indicator == SQL_NO_TOTAL || indicator / SQLLEN(sizeof(SQLWCHAR)) > room
                                      ? room
                                      : qsizetype(indicator / SQLLEN(sizeof(SQLWCHAR)));
            text.append(reinterpret_cast<const char16_t*>(piece), std::size_t(got));
            if (rc == SQL_SUCCESS)
                break;
        }
        value.kind = FieldValue::Kind::Text;
        value.text = QString::fromStdU16String(text);
        return value;
    }

    // The statement for the look-up: the shop's own, checked, or the equality on the table.
    Outcome statementFor(const EqualsQuery& query, QString& sql) const {
        if (query.statement.isEmpty()) {
            // Standard SQL that SQL Server, PostgreSQL and MariaDB all take: no LIMIT or TOP,
            // the first row fetched and the cursor closed.
            sql = QStringLiteral(
                      "SELECT %1, urun, satis FROM %2 WHERE %1 = ? ORDER BY CASE WHEN urun IS NULL THEN 1 "
                      "ELSE 0 END, urun, CASE WHEN satis IS NULL THEN 1 ELSE 0 END, satis")
                      .arg(quoteServerIdentifier(quote, query.column),
                           quoteServerIdentifier(quote, query.table));
            return {};
        }
        // '?' is ODBC's own parameter mark on every engine; MySQL's literals take backslashes,
        // the others' are standard SQL.
        const ShopQueryCheck check =
            checkShopQuery(query.statement, isMySql() ? SqlDialect::MariaDb : SqlDialect::Firebird);
        if (!check.statement)
            return {DbError::QueryRefused, check.error};
        sql = *check.statement;
        return {};
    }

    bool isMySql() const {
        return dbms.contains(QLatin1String("MySQL"), Qt::CaseInsensitive) ||
               dbms.contains(QLatin1String("MariaDB"), Qt::CaseInsensitive);
    }

    ServerAnswer find(const EqualsQuery& query, QString& message) {
        // No row holds a NUL a scanner typed, and a driver may end the parameter there.
        if (query.parameter.contains(QChar(u'\0')))
            return {};
        const CLocaleScope inC;
        auto fail = [&](const Outcome& outcome) {
            message = outcome.message;
            return ServerAnswer{outcome.error, std::nullopt};
        };
        if (dead())
            return fail({DbError::ServerUnreachable, QStringLiteral("bağlantı kopmuş")});
        QString sql;
        if (const Outcome outcome = statementFor(query, sql); outcome.error != DbError::None)
            return fail(outcome);
        const bool shop = !query.statement.isEmpty();
        if (const Outcome outcome = prepare(sql, shop); outcome.error != DbError::None)
            return fail(outcome);
        const QString& parameter = query.parameter;
        const bool numberKey = !shop && !columns.empty() && isNumberType(columns[0].type);
        if (numberKey && !isWholeNumberText(parameter))
            return fail({DbError::Io, QStringLiteral("barkod sütunu sayı, barkod rakamlardan oluşmuyor")});

        std::u16string barcode = parameter.toStdU16String();
        SQLLEN length = SQLLEN(barcode.size() * sizeof(char16_t));
        // A fixed declared size, so that a server that caches plans by parameter type keeps one.
        const SQLULEN size = std::max<SQLULEN>(barcode.size(), numberKey ? 1 : 256);
        if (!SQL_SUCCEEDED(SQLBindParameter(stmt, 1, SQL_PARAM_INPUT, SQL_C_WCHAR,
                                            numberKey ? SQL_DECIMAL : SQL_WVARCHAR, size, 0, barcode.data(),
                                            length, &length)))
            return fail(failed(SQL_HANDLE_STMT, stmt));
        SQLRETURN rc = SQLExecute(stmt);
        if (!SQL_SUCCEEDED(rc) && rc != SQL_NO_DATA) {
            const std::vector<Diagnostic> found = diagnosticsOf(SQL_HANDLE_STMT, stmt);
            // A barcode of digits too long for the column's number type is in no row of it.
            if (numberKey && !found.empty() && found[0].state == QLatin1String("22003"))
                return {};
            return fail(failed(SQL_HANDLE_STMT, stmt));
        }
        // A collation may fold accents as well as case (MariaDB's do: Ç1 would find C1's row):
        // a text key must also equal the barcode with only letter case folded, as in an Access
        // file. Rows of another key are passed over; the first that holds the barcode is the one.
        const bool checkKey = !shop && !numberKey;
        ServerAnswer answer;
        for (;;) {
            rc = SQLFetch(stmt);
            if (rc == SQL_NO_DATA) {
                SQLFreeStmt(stmt, SQL_CLOSE);
                return answer;
            }
            if (!SQL_SUCCEEDED(rc))
                return fail(failed(SQL_HANDLE_STMT, stmt));
            ServerRow row;
            for (std::size_t c = 0; c < columns.size(); ++c) {
                row.columns.push_back(columns[c].name);
                row.values.push_back(value(SQLUSMALLINT(c + 1), columns[c].type));
            }
            if (checkKey && !holdsBarcode(row.values.front(), parameter))
                continue;
            // The first row only: the rest of the result is not read.
            SQLFreeStmt(stmt, SQL_CLOSE);
            answer.row = std::move(row);
            return answer;
        }
    }

    // The stored key against the barcode: letter case folded, the blanks a CHAR column or a
    // padding collation adds at the end left out, nothing else.
    static bool holdsBarcode(const std::optional<FieldValue>& key, const QString& barcode) {
        if (!key || key->kind != FieldValue::Kind::Text)
            return false;
        qsizetype end = key->text.size();
        while (end > 0 && key->text[end - 1] == u' ')
            --end;
        return QStringView(key->text).left(end).compare(barcode, Qt::CaseInsensitive) == 0;
    }

    // The engine's own word on the session's encryption, where it has one that any user may
    // ask: the TLS protocol and cipher, empty when in the clear; nullopt where it cannot tell.
    std::optional<QString> sessionCipher() {
        QString sql;
        if (dbms.contains(QLatin1String("PostgreSQL"), Qt::CaseInsensitive))
            sql = QStringLiteral(
                "SELECT CASE WHEN ssl THEN version || ' ' || cipher ELSE '' END FROM pg_stat_ssl "
                "WHERE pid = pg_backend_pid()");
        else if (isMySql())
            sql = QStringLiteral(
                "SELECT VARIABLE_VALUE FROM information_schema.SESSION_STATUS WHERE VARIABLE_NAME = "
                "'Ssl_cipher'");
        else if (dbms.contains(QLatin1String("SQL Server"), Qt::CaseInsensitive))
            sql = QStringLiteral(
                "SELECT CASE WHEN CONVERT(nvarchar(10), CONNECTIONPROPERTY('encrypt_option')) = "
                "'TRUE' THEN 'TDS' ELSE '' END");
        const std::optional<Rows> rows = textRows(sql);
        if (!rows || rows->size() != 1 || rows->front().empty())
            return std::nullopt;
        return rows->front()[0].value_or(QString());
    }

    ServerFacts facts() {
        ServerFacts facts;
        facts.product = info(SQL_DBMS_NAME);
        facts.version = info(SQL_DBMS_VER);
        facts.driver = info(SQL_DRIVER_NAME) + QLatin1Char(' ') + info(SQL_DRIVER_VER);
        const std::optional<QString> cipher = sessionCipher();
        facts.encryptionKnown = cipher.has_value();
        facts.cipher = cipher.value_or(QString());
        facts.encrypted = !facts.cipher.isEmpty();
        return facts;
    }

    using Rows = std::vector<std::vector<std::optional<QString>>>;
    // The rows of a catalog function or a statement without parameters, as texts.
    template <typename Call> std::optional<Rows> catalogRows(Call call) {
        SQLHSTMT h = SQL_NULL_HSTMT;
        if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, dbc, &h)))
            return std::nullopt;
        std::optional<Rows> rows;
        SQLSMALLINT count = 0;
        if (SQL_SUCCEEDED(call(h)) && SQL_SUCCEEDED(SQLNumResultCols(h, &count))) {
            rows.emplace();
            while (SQL_SUCCEEDED(SQLFetch(h))) {
                std::vector<std::optional<QString>> row;
                for (SQLUSMALLINT c = 1; c <= SQLUSMALLINT(count); ++c) {
                    SQLWCHAR text[512]{};
                    SQLLEN indicator = 0;
                    if (!SQL_SUCCEEDED(SQLGetData(h, c, SQL_C_WCHAR, text, sizeof text, &indicator)) ||
                        indicator == SQL_NULL_DATA)
                        row.emplace_back(std::nullopt);
                    else
                        row.emplace_back(fromWide(
                            text, indicator == SQL_NO_TOTAL ? 511 : std::min<qsizetype>(indicator / 2, 511)));
                }
                rows->push_back(std::move(row));
            }
        }
        SQLFreeHandle(SQL_HANDLE_STMT, h);
        return rows;
    }

    std::optional<Rows> textRows(const QString& sql) {
        if (sql.isEmpty())
            return std::nullopt;
        return catalogRows(
            [&](SQLHSTMT h) { return SQLExecDirectW(h, const_cast<SQLWCHAR*>(wide(sql)), SQL_NTS); });
    }

    ServerTableFacts table(const QString& name, const QString& keyColumn) {
        ServerTableFacts facts;
        // SQLColumns: 4 COLUMN_NAME, 5 DATA_TYPE, 6 TYPE_NAME, 7 COLUMN_SIZE, 9 DECIMAL_DIGITS.
        const std::optional<Rows> described = catalogRows([&](SQLHSTMT h) {
            return SQLColumnsW(h, nullptr, 0, nullptr, 0, const_cast<SQLWCHAR*>(wide(name)), SQL_NTS, nullptr,
                               0);
        });
        if (!described)
            return facts;
        for (const auto& row : *described) {
            if (row.size() < 9)
                continue;
            const SQLSMALLINT type = SQLSMALLINT(row[4].value_or(QString()).toInt());
            QString typeName = row[5].value_or(QString());
            if ((type == SQL_DECIMAL || type == SQL_NUMERIC) && row[6] && row[8])
                typeName += QStringLiteral("(%1,%2)").arg(*row[6], *row[8]);
            else if (isTextType(type) && row[6])
                typeName += QStringLiteral("(%1)").arg(*row[6]);
            facts.columns.push_back(
                {row[3].value_or(QString()), typeName, isNumberType(type), isTextType(type)});
        }
        facts.found = !facts.columns.empty();
        if (!facts.found)
            return facts;
        // SQLStatistics: 4 NON_UNIQUE, 6 INDEX_NAME, 7 TYPE, 8 ORDINAL_POSITION, 9 COLUMN_NAME,
        // 11 CARDINALITY. An index whose first column is the key is the one a look-up can use;
        // a view has none, so nothing is known there.
        const std::optional<Rows> statistics = catalogRows([&](SQLHSTMT h) {
            return SQLStatisticsW(h, nullptr, 0, nullptr, 0, const_cast<SQLWCHAR*>(wide(name)), SQL_NTS,
                                  SQL_INDEX_ALL, SQL_QUICK);
        });
        for (const auto& row : statistics.value_or(Rows{})) {
            if (row.size() < 11)
                continue;
            const int kind = row[6].value_or(QString()).toInt();
            if (kind == SQL_TABLE_STAT && row[10]) {
                facts.rows = row[10]->toLongLong();
            } else if (kind != SQL_TABLE_STAT && row[7].value_or(QString()).toInt() == 1 && row[8] &&
                       row[8]->compare(keyColumn, Qt::CaseInsensitive) == 0 && !facts.index) {
                facts.planKnown = true;
                facts.index = row[5].value_or(QString());
            }
        }
        return facts;
    }

    SQLHENV env = SQL_NULL_HENV;
    SQLHDBC dbc = SQL_NULL_HDBC;
    SQLHSTMT stmt = SQL_NULL_HSTMT; // the look-up's, for the link's whole life
    bool connected = false;
    QString password; // only to keep it out of messages
    QString dbms;
    char16_t quote = u'"';
    QString prepared;
    std::vector<Column> columns;
    std::mutex running; // held by a cancel, so that two never overlap
};

class OdbcSource final : public BlockingSource<Link> {
public:
    OdbcSource(ServerUrl url, const QString& password) : BlockingSource(std::move(url), password.toUtf8()) {}

    // A kept connection is checked by the look-up itself, on the worker that runs it (Link::find
    // asks the driver whether it is dead, which for MariaDB's is a round trip).

    std::optional<ServerFacts> facts(Deadline deadline) override {
        return onLink<ServerFacts>(deadline, [](Link& link, QString&) {
            const CLocaleScope c;
            return link.facts();
        });
    }

    std::optional<ServerTableFacts> tableFacts(const QString& table, const QString& keyColumn,
                                               Deadline deadline) override {
        return onLink<ServerTableFacts>(deadline, [table, keyColumn](Link& link, QString&) {
            const CLocaleScope c;
            return link.table(table, keyColumn);
        });
    }

    std::optional<ServerTableFacts> queryFacts(const QString& statement, Deadline deadline) override {
        return onLink<std::optional<ServerTableFacts>>(
                   deadline,
                   [query = EqualsQuery{QString(), QString(), QString(), statement}](Link& link,
                                                                                     QString& message) {
                       const CLocaleScope c;
                       return link.describeQuery(query, message);
                   })
            .value_or(std::nullopt);
    }

private:
    // The statement still running is cancelled from a worker of its own, so that a driver that
    // blocks in SQLCancel too holds no caller. The look-up's worker still holds the link and
    // lets it go when its call returns.
    void abandon(const std::shared_ptr<Link>& link) override {
        detail::startWorker(
            [link] {
                const CLocaleScope c;
                link->cancel();
            },
            [] {});
    }
};

} // namespace

std::unique_ptr<ServerSource> makeOdbcSource(const ServerUrl& url, const QString& password) {
    return std::make_unique<OdbcSource>(url, password);
}

} // namespace platform
