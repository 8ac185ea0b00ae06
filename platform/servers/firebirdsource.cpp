/*
 * Looks up rows in a Firebird database through the client library's C interface, and reports
 * server, table and query facts for the installation check. The base class runs each task on a
 * worker against a shared Link, which holds the attachment, one read-only transaction and one
 * prepared statement. A look-up prepares its statement unless the same one is still held, sends
 * the barcode as its single parameter, fetches at most one row and closes the cursor. The fact
 * queries use that same statement handle, so they clear the remembered key and the next look-up
 * prepares afresh. Library errors arrive in a status vector that is turned into a DbError and a
 * message before the next library call overwrites it.
 */
#include "firebirdsource.h"

#include "clocalescope.h"

#include "blockingsource.h"
#include "codepage.h"
#include "keptsource.h"
#include "servertext.h"
#include "shopquery.h"

#include <QByteArray>
#include <QStringList>
#include <algorithm>
#include <clocale>
#include <cstring>
#include <ibase.h>
#include <iberror.h>
#include <locale.h>
#include <vector>

namespace platform {

namespace {

// Character set numbers (RDB$CHARACTER_SETS) that tell how a text value's bytes are read.
constexpr short kCharsetNone = 0;
constexpr short kCharsetOctets = 1;

// The library's own bound on making the attachment, in whole seconds, a second past the
// look-up's: the attachment the look-up gave up on ends by itself soon after.
constexpr short kConnectTimeoutSeconds = short(kLookupBudget.count() / 1000) + 1;

// Io doubles as "this code tells nothing particular": errorOf() passes over it and goes on to the
// next code, so a code added here takes part in that search at once.
DbError errorOfCode(ISC_STATUS code) {
    switch (code) {
    case 0:
        return DbError::None;
    case isc_login:
        return DbError::WrongPassword;
    case isc_io_error:
    case isc_bad_db_format:
        return DbError::NoSuchDatabase;
    case isc_dsql_relation_err:
        return DbError::NoSuchTable;
    case isc_dsql_field_err:
        return DbError::NoSuchColumn;
    case isc_cancelled:
        return DbError::TimedOut;
    case isc_wirecrypt_incompatible:
    case isc_miss_wirecrypt:
        return DbError::TlsRefused;
    case isc_network_error:
    case isc_net_connect_err:
    case isc_net_read_err:
    case isc_net_write_err:
    case isc_lost_db_connection:
    case isc_conn_lost:
    case isc_att_shutdown:
    case isc_shutdown:
    case isc_unavailable:
        return DbError::ServerUnreachable;
    default:
        return DbError::Io;
    }
}

// The error codes of a status vector, the first (the most general) first.
std::vector<ISC_STATUS> codesOf(const ISC_STATUS* status) {
    std::vector<ISC_STATUS> codes;
    // Entries are a tag and its value, so the step is two places; the bound on i + 1 keeps the
    // read of the value inside the array even when no end mark is met.
    for (std::size_t i = 0; i + 1 < ISC_STATUS_LENGTH && status[i] != isc_arg_end;) {
        const ISC_STATUS tag = status[i];
        if (tag == isc_arg_gds)
            codes.push_back(status[i + 1]);
        // A counted string takes three places, its tag, length and pointer. Stepping by two would
        // take the pointer for the next tag and lose the codes after it.
        i += tag == isc_arg_cstring ? 3 : 2;
    }
    return codes;
}

// The most telling of a status vector's codes: "Dynamic SQL error" comes before "table unknown".
DbError errorOf(const ISC_STATUS* status) {
    // The second place holds the main error code, and zero there means that the call succeeded.
    if (status[1] == 0)
        return DbError::None;
    // Stays Io when the call failed but none of its codes is known to errorOfCode(), so a failure
    // is never reported as None.
    DbError error = DbError::Io;
    for (const ISC_STATUS code : codesOf(status))
        if (const DbError kind = errorOfCode(code); kind != DbError::Io)
            return kind;
    return error;
}

// Searches the whole vector, since the code that tells the cause often follows a general one.
bool hasCode(const ISC_STATUS* status, ISC_STATUS code) {
    const std::vector<ISC_STATUS> codes = codesOf(status);
    return std::find(codes.begin(), codes.end(), code) != codes.end();
}

QString messageOf(const ISC_STATUS* status) {
    QStringList parts;
    // fb_interpret moves this pointer forward by one message at each call and returns 0 after the
    // last. Walking a copy leaves the caller's vector as it was.
    const ISC_STATUS* vector = status;
    char buffer[1024];
    while (fb_interpret(buffer, sizeof buffer, &vector) > 0)
        parts << QString::fromUtf8(buffer);
    return parts.join(QStringLiteral("; "));
}

// A plain name as Firebird folds it, quoted; any other name quoted as it is.
QString firebirdIdentifier(const QString& name) {
    // Quoting makes a name case-sensitive while Firebird stores unquoted names in capitals, so
    // barkod has to become "BARKOD" to be found. A name with a leading digit, a blank or a letter
    // outside A to Z can only have been created quoted, and keeps its case.
    bool plain = !name.isEmpty() && !name[0].isDigit();
    for (const QChar c : name)
        plain = plain && ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') ||
                          c == u'_');
    return quoteServerIdentifier(u'"', plain ? name.toUpper() : name);
}

// A scaled whole number in C-locale digits: 1200050 with scale -2 is "12000.50".
QString scaledDigits(qint64 value, int scale) {
    const bool negative = value < 0;
    // The sign is taken off the text rather than by negating the number, which would overflow for
    // the smallest qint64.
    QString digits = QString::number(value).remove(QLatin1Char('-'));
    if (scale < 0) {
        const int places = -scale;
        // Pads so that one digit is left before the point: 5 with scale -2 has one digit for two
        // places, gets two zeros to become "005", and the point then makes it "0.05".
        if (digits.size() <= places)
            digits = QString(places - digits.size() + 1, QLatin1Char('0')) + digits;
        digits.insert(digits.size() - places, QLatin1Char('.'));
    } else if (scale > 0) {
        digits += QString(scale, QLatin1Char('0'));
    }
    return negative ? QLatin1Char('-') + digits : digits;
}

// Room for a statement's columns, with a buffer and null flag for each.
struct Columns {
    // Zeroes the whole area, so counts and descriptions read from it before are gone and pointers
    // from da() no longer hold. sqln is the room offered to the library, which reports in sqld how
    // many columns it needs. The structure has at least one entry even for no columns.
    void resize(short count) {
        area.assign(XSQLDA_LENGTH(count < 1 ? 1 : count), 0);
        da()->version = SQLDA_VERSION1;
        da()->sqln = count < 1 ? 1 : count;
    }
    XSQLDA* da() { return reinterpret_cast<XSQLDA*>(area.data()); }
    // Buffers for what describe() filled in.
    void bind() {
        // Must run after the final describe and again after each resize(), because sqlvar keeps
        // raw pointers into buffers and nulls. A copied Columns would still point into the one it
        // was copied from.
        buffers.assign(std::size_t(da()->sqld), {});
        nulls.assign(std::size_t(da()->sqld), 0);
        for (short i = 0; i < da()->sqld; ++i) {
            XSQLVAR& var = da()->sqlvar[i];
            // The lowest bit of sqltype only says whether the column may be null; the type is what
            // remains without it.
            const short type = var.sqltype & ~1;
            std::size_t size = var.sqllen;
            // The library writes a two-byte length in front of the text of a VARCHAR, which sqllen
            // does not count.
            if (type == SQL_VARYING)
                size += 2;
            buffers[std::size_t(i)].assign(size + 1, 0);
            var.sqldata = buffers[std::size_t(i)].data();
            var.sqlind = &nulls[std::size_t(i)];
        }
    }
    std::vector<char> area;
    std::vector<std::vector<char>> buffers;
    std::vector<short> nulls;
};

using Outcome = LinkOutcome;

// What the installation check asks of a statement: its columns and the plan the server chose.
struct StatementFacts {
    std::vector<ServerColumn> columns;
    std::optional<QString> plan;
};

// The digits of a NUMERIC are the most its storage type holds, not those declared: a four-byte
// integer with scale -2 shows as "NUMERIC(9, 2)". Text lengths are in bytes, which can be more
// than the declared number of characters.
QString typeName(const XSQLVAR& var) {
    const short type = var.sqltype & ~1;
    const QString scale = var.sqlscale < 0 ? QStringLiteral(", %1").arg(-var.sqlscale) : QString();
    switch (type) {
    case SQL_SHORT:
        return var.sqlscale < 0 ? QStringLiteral("NUMERIC(4%1)").arg(scale) : QStringLiteral("SMALLINT");
    case SQL_LONG:
        return var.sqlscale < 0 ? QStringLiteral("NUMERIC(9%1)").arg(scale) : QStringLiteral("INTEGER");
    case SQL_INT64:
        return var.sqlscale < 0 ? QStringLiteral("NUMERIC(18%1)").arg(scale) : QStringLiteral("BIGINT");
    case SQL_FLOAT:
        return QStringLiteral("FLOAT");
    case SQL_DOUBLE:
    case SQL_D_FLOAT:
        return QStringLiteral("DOUBLE PRECISION");
    case SQL_TEXT:
        return QStringLiteral("CHAR(%1 bayt)").arg(var.sqllen);
    case SQL_VARYING:
        return QStringLiteral("VARCHAR(%1 bayt)").arg(var.sqllen);
    case SQL_BOOLEAN:
        return QStringLiteral("BOOLEAN");
    case SQL_BLOB:
        return QStringLiteral("BLOB");
    default:
        return QStringLiteral("tür %1").arg(type);
    }
}

// Scaled integers count as numbers too. prepare() uses this to decide whether a barcode must
// consist of digits.
bool isNumberVar(const XSQLVAR& var) {
    const short type = var.sqltype & ~1;
    return type == SQL_SHORT || type == SQL_LONG || type == SQL_INT64 || type == SQL_FLOAT ||
           type == SQL_DOUBLE || type == SQL_D_FLOAT;
}

bool isTextVar(const XSQLVAR& var) {
    const short type = var.sqltype & ~1;
    return type == SQL_TEXT || type == SQL_VARYING;
}

// One attachment with its transaction and prepared look-up. Shared with the worker that uses
// it, so that a worker that overran still owns what it touches; let go by the last owner.
struct Link {
    // Ends things in the reverse order of their making: the statement belongs to the attachment
    // and the transaction must be over before a detach succeeds. Errors go to a vector nobody
    // reads, as nothing is left to do about them. Handles that were never filled are zero and
    // skipped, so a link whose connect() failed halfway ends properly too.
    ~Link() {
        const CLocaleScope c;
        ISC_STATUS_ARRAY ending;
        if (stmt)
            isc_dsql_free_statement(ending, &stmt, DSQL_drop);
        if (tr)
            isc_commit_transaction(ending, &tr);
        if (db)
            isc_detach_database(ending, &db);
    }

    // Reads the shared status vector, so it has to be called before any other library call that
    // writes to it.
    Outcome failed() const { return {errorOf(status), messageOf(status)}; }

    // Attaches and starts the transaction that all later statements run in. When only the
    // transaction fails, the attachment stays in db and the destructor detaches it.
    Outcome connect(const ServerUrl& url, const QByteArray& password) {
        const CLocaleScope c;
        // Put in capitals because later comparisons are with "UTF8" exactly.
        noneCharset = url.option(QStringLiteral("charset")).value_or(QStringLiteral("WIN1254")).toUpper();
        // An IPv6 address goes in brackets, or its first colon would be taken for the one that
        // separates the host from the database.
        const QByteArray host =
            url.host.contains(QLatin1Char(':')) ? '[' + url.host.toUtf8() + ']' : url.host.toUtf8();
        // Host srv, port 3051 and database /data/a.fdb give "srv/3051:/data/a.fdb". Without a host
        // only the database is passed, with no colon in front, and the client library finds it
        // locally.
        const QByteArray path =
            (url.host.isEmpty()
                 ? QByteArray()
                 : host + (url.port ? '/' + QByteArray::number(url.port) : QByteArray()) + ':') +
            url.database.toUtf8();
        std::vector<char> dpb{isc_dpb_version1};
        // Each entry is an item byte, one length byte and the value. A length above 255 would not
        // fit its byte and would shift all that follows, which is why the password is cut to 255
        // bytes.
        auto add = [&](char item, const QByteArray& value) {
            dpb.push_back(item);
            dpb.push_back(char(value.size()));
            dpb.insert(dpb.end(), value.begin(), value.end());
        };
        add(isc_dpb_user_name, url.user.toUtf8());
        add(isc_dpb_password, password.left(255));
        // The server converts text of known character sets to UTF-8 for this attachment; value()
        // and find() depend on that when they decode columns and encode the barcode.
        add(isc_dpb_lc_ctype, "UTF8");
        add(isc_dpb_utf8_filename, QByteArray());
        dpb.pop_back(); // isc_dpb_utf8_filename takes no value, not even its length
        dpb.push_back(0);
        dpb.push_back(isc_dpb_connect_timeout);
        dpb.push_back(4);
        const ISC_LONG seconds = kConnectTimeoutSeconds;
        // The number goes in as four bytes, lowest first, whatever the machine's own byte order: 6
        // becomes 6, 0, 0, 0.
        for (int i = 0; i < 4; ++i)
            dpb.push_back(char((seconds >> (8 * i)) & 0xff));
        // Both ways of logging in, so that servers of 2.5 (legacy, no wire encryption) and of 3.0
        // and later (SRP, encrypted where the server offers it) both answer.
        add(isc_dpb_config, "AuthClient = Srp256, Srp, Legacy_Auth\nWireCrypt = Enabled\n");
        if (isc_attach_database(status, short(path.size()), path.constData(), &db, short(dpb.size()),
                                dpb.data()))
            return failed();
        // Read only, read committed, current row versions, no waiting for a writer's lock.
        static char tpb[] = {isc_tpb_version3, isc_tpb_read, isc_tpb_read_committed, isc_tpb_rec_version,
                             isc_tpb_nowait};
        // This one transaction stays open as long as the link. Being read committed, it still lets
        // each new look-up see rows that others committed after it began.
        if (isc_start_transaction(status, &tr, 1, &db, short(sizeof tpb), tpb))
            return failed();
        return {};
    }

    // Makes stmt the look-up for this query and leaves numberKey and noneKey describing its
    // parameter. A repeated look-up costs no round trip here, as the key tells that the statement
    // is still held.
    Outcome prepare(const EqualsQuery& query) {
        const bool shop = !query.statement.isEmpty();
        const QString key =
            shop ? QStringLiteral("sorgu\n") + query.statement : query.table + u'\n' + query.column;
        if (prepared == key)
            return {};
        QString sql;
        if (shop) {
            const ShopQueryCheck check = checkShopQuery(query.statement, SqlDialect::Firebird);
            if (!check.statement)
                return {DbError::QueryRefused, check.error};
            sql = *check.statement;
        } else {
            // FIRST 1 with the ordering picks the same values each time when several rows match,
            // and prefers rows with a value over null ones. Both names are filled in by one arg()
            // call, so a percent sign inside a name is not taken for a placeholder.
            sql = QStringLiteral("SELECT FIRST 1 %1, urun, satis FROM %2 WHERE %1 = ? "
                                 "ORDER BY urun NULLS LAST, satis NULLS LAST")
                      .arg(firebirdIdentifier(query.column), firebirdIdentifier(query.table));
        }
        // Cleared before the old statement is dropped and set again only after the last check, so
        // that a failure in between cannot leave a key standing for a statement that is gone or
        // was refused.
        prepared.clear();
        if (const Outcome outcome = prepareText(sql.toUtf8()); outcome.error != DbError::None)
            return outcome;
        // find() fills in the first parameter only, so a statement with none or with several could
        // not be run properly.
        if (input.da()->sqld != 1)
            return {DbError::QueryRefused,
                    QStringLiteral("sunucu sorguda bir değil %1 parametre buldu").arg(input.da()->sqld)};
        QStringList names;
        for (short i = 0; i < output.da()->sqld; ++i)
            names << columnName(output.da()->sqlvar[i]);
        if (shop)
            if (const std::optional<QString> missing = missingResultColumn(names))
                return {DbError::QueryRefused,
                        QStringLiteral("sorgunun sonucunda %1 sütunu yok (sütunlar: %2)")
                            .arg(*missing, names.join(QStringLiteral(", ")))};
        // Both flags must be taken now: find() overwrites the type and character set of this entry
        // with those of the text it sends, and the column's own are then lost.
        numberKey = isNumberVar(input.da()->sqlvar[0]);
        // The low byte of sqlsubtype is the character set; the high byte is the collation and has
        // to be masked off.
        noneKey = isTextVar(input.da()->sqlvar[0]) && (input.da()->sqlvar[0].sqlsubtype & 0xff) == kCharsetNone;
        prepared = key;
        return {};
    }

    // The alias is the column's own name when the query gives no other. It is not ended by a zero,
    // so its length is needed.
    static QString columnName(const XSQLVAR& var) {
        return QString::fromUtf8(var.aliasname, var.aliasname_length);
    }

    // Replaces the held statement and describes its columns and parameters. Callers clear prepared
    // first, since the former look-up is gone whether or not this succeeds.
    Outcome prepareText(const QByteArray& sql) {
        if (stmt)
            isc_dsql_free_statement(status, &stmt, DSQL_drop);
        stmt = 0;
        if (isc_dsql_allocate_statement(status, &db, &stmt))
            return failed();
        output.resize(8);
        if (isc_dsql_prepare(status, &tr, &stmt, 0, sql.constData(), SQL_DIALECT_V6, output.da()))
            return failed();
        // More columns than there was room for: a query of 12 columns reports sqld 12 against sqln
        // 8, so the area is made anew for 12 and described again.
        if (output.da()->sqld > output.da()->sqln) {
            // Copied out first, because resize() zeroes the area that holds sqld.
            const short count = output.da()->sqld;
            output.resize(count);
            if (isc_dsql_describe(status, &stmt, 1, output.da()))
                return failed();
        }
        output.bind();
        // The parameters get no buffers from bind(); find() points the entry at its own data
        // instead.
        input.resize(4);
        if (isc_dsql_describe_bind(status, &stmt, 1, input.da()))
            return failed();
        if (input.da()->sqld > input.da()->sqln) {
            const short count = input.da()->sqld;
            input.resize(count);
            if (isc_dsql_describe_bind(status, &stmt, 1, input.da()))
                return failed();
        }
        return {};
    }

    // Reads a column of the row fetched last. An SQL null gives a FieldValue left as constructed,
    // while nullopt means a type that is not shown.
    std::optional<FieldValue> value(short column) {
        const XSQLVAR& var = output.da()->sqlvar[column];
        FieldValue value;
        // The null flag is looked at only for columns that may be null; a negative flag means
        // null.
        if ((var.sqltype & 1) && *var.sqlind < 0)
            return value;
        const char* data = var.sqldata;
        const short type = var.sqltype & ~1;
        switch (type) {
        case SQL_TEXT:
        case SQL_VARYING: {
            // For CHAR this is the full width, so the blanks that pad the value stay in the text.
            qsizetype length = var.sqllen;
            if (type == SQL_VARYING) {
                length = *reinterpret_cast<const unsigned short*>(data);
                data += 2;
            }
            const short charset = short(var.sqlsubtype & 0xff);
            if (charset == kCharsetOctets)
                return std::nullopt; // bytes, not text
            const QByteArray bytes(data, length);
            value.kind = FieldValue::Kind::Text;
            // Text of character set NONE comes as stored, without conversion by the server, so it
            // is decoded here byte by byte unless the connection says that it is UTF-8.
            if (charset == kCharsetNone && noneCharset != QLatin1String("UTF8")) {
                value.text.reserve(bytes.size());
                for (const char byte : bytes)
                    value.text += windows1254ToUnicode(byte);
            } else {
                value.text = QString::fromUtf8(bytes);
            }
            return value;
        }
        case SQL_SHORT:
        case SQL_LONG:
        case SQL_INT64: {
            qint64 whole = 0;
            if (type == SQL_SHORT)
                whole = *reinterpret_cast<const ISC_SHORT*>(data);
            else if (type == SQL_LONG)
                whole = *reinterpret_cast<const ISC_LONG*>(data);
            else
                whole = *reinterpret_cast<const ISC_INT64*>(data);
            value.kind = FieldValue::Kind::Exact;
            // Kept as decimal text, so that a price-like value does not go through binary
            // rounding: 123450 with scale -2 becomes exactly "1234.50".
            value.exact = scaledDigits(whole, var.sqlscale);
            return value;
        }
        case SQL_FLOAT:
            value.kind = FieldValue::Kind::Double;
            value.number = double(*reinterpret_cast<const float*>(data));
            return value;
        case SQL_DOUBLE:
        case SQL_D_FLOAT:
            value.kind = FieldValue::Kind::Double;
            value.number = *reinterpret_cast<const double*>(data);
            return value;
        case SQL_BOOLEAN:
            value.kind = FieldValue::Kind::Exact;
            value.exact = *data ? QStringLiteral("-1") : QStringLiteral("0");
            return value;
        default:
            return std::nullopt; // blobs, dates: nothing the look-up shows
        }
    }

    // Runs the look-up for one barcode. An empty answer means that no row matches; a failure
    // carries its error in the answer and its text in message.
    ServerAnswer find(const EqualsQuery& query, QString& message) {
        const CLocaleScope c;
        auto fail = [&](const Outcome& outcome) {
            message = outcome.message;
            return ServerAnswer{outcome.error, std::nullopt};
        };
        if (const Outcome outcome = prepare(query); outcome.error != DbError::None)
            return fail(outcome);
        // Refused before anything is sent, as the server would fail to convert such text to a
        // number.
        if (numberKey && !isWholeNumberText(query.parameter))
            return fail({DbError::Io, QStringLiteral("barkod sütunu sayı, barkod rakamlardan oluşmuyor")});
        // Sent as text in the attachment's character set, which the server converts to the type it
        // compares with; to a column of character set NONE as the bytes the sales program stores.
        const bool asBytes = noneKey && noneCharset != QLatin1String("UTF8");
        QByteArray parameter;
        if (asBytes) {
            for (const QChar letter : query.parameter) {
                const char byte = unicodeToWindows1254(letter);
                if (byte == '?' && letter != u'?')
                    return {}; // a letter the code page lacks is in no row
                parameter += byte;
            }
        } else {
            parameter = query.parameter.toUtf8();
        }
        // The bound also keeps the length within the short that sqllen is.
        if (parameter.size() > 32765)
            return {}; // longer than any text column holds
        // Set anew at each call, because the entry points at this call's parameter and notNull,
        // which are gone once find() returns.
        XSQLVAR& in = input.da()->sqlvar[0];
        short notNull = 0;
        in.sqltype = SQL_TEXT;
        in.sqlsubtype = asBytes ? kCharsetOctets : 0;
        in.sqlscale = 0;
        in.sqllen = short(parameter.size());
        in.sqldata = parameter.data();
        in.sqlind = &notNull;
        // A barcode that no row can hold: digits beyond the column's number type, letters the
        // column's character set lacks, text longer than the column. The server tells when it
        // converts the barcode, on opening the cursor or on the first fetch. In the shop's own
        // query the same errors may come from its own arithmetic on a row that is there: a
        // failure then, never "not found".
        auto noRowCanHold = [&] {
            return query.statement.isEmpty() &&
                   (hasCode(status, isc_arith_except) || hasCode(status, isc_transliteration_failed) ||
                    hasCode(status, isc_string_truncation));
        };
        if (isc_dsql_execute(status, &tr, &stmt, SQL_DIALECT_V6, input.da()))
            return noRowCanHold() ? ServerAnswer{} : fail(failed());
        ServerAnswer answer;
        // Zero means a row was fetched, 100 that there is none; anything else is an error.
        const ISC_STATUS fetched = isc_dsql_fetch(status, &stmt, SQL_DIALECT_V6, output.da());
        if (fetched != 0 && fetched != 100 && noRowCanHold()) {
            // The closing call gets its own vector, so that it does not overwrite the one the
            // look-up reported into.
            ISC_STATUS_ARRAY closing;
            isc_dsql_free_statement(closing, &stmt, DSQL_close);
            return {};
        }
        if (fetched == 0) {
            ServerRow row;
            for (short i = 0; i < output.da()->sqld; ++i) {
                // Names and values are added in step, so a column that cannot be shown still takes
                // its place, with nullopt as its value.
                row.columns.push_back(columnName(output.da()->sqlvar[i]));
                row.values.push_back(value(i));
            }
            answer.row = std::move(row);
        } else if (fetched != 100) {
            return fail(failed());
        }
        ISC_STATUS_ARRAY closing;
        // Closes the cursor but keeps the statement prepared, so that the next find() with the
        // same key can execute it straight away.
        isc_dsql_free_statement(closing, &stmt, DSQL_close);
        return answer;
    }

    // One row of text from a query without parameters; nullopt when it fails.
    std::optional<std::vector<std::optional<QString>>> firstRow(const QByteArray& sql) {
        const CLocaleScope c;
        // The look-up's statement is about to be replaced, so its key must not survive.
        prepared.clear();
        if (prepareText(sql).error != DbError::None)
            return std::nullopt;
        if (isc_dsql_execute(status, &tr, &stmt, SQL_DIALECT_V6, nullptr))
            return std::nullopt;
        std::vector<std::optional<QString>> row;
        // No row, or a failed fetch, leaves the vector empty; callers have to check for that
        // before taking the first value.
        if (isc_dsql_fetch(status, &stmt, SQL_DIALECT_V6, output.da()) == 0)
            for (short i = 0; i < output.da()->sqld; ++i) {
                const std::optional<FieldValue> v = value(i);
                row.push_back(!v || v->kind == FieldValue::Kind::Null ? std::nullopt
                              : v->kind == FieldValue::Kind::Text ? std::optional<QString>(v->text.trimmed())
                                                                  : std::optional<QString>(v->exact));
            }
        ISC_STATUS_ARRAY closing;
        isc_dsql_free_statement(closing, &stmt, DSQL_close);
        return row;
    }

    // The plan of the statement prepared last.
    std::optional<QString> plan() {
        const char items[] = {isc_info_sql_get_plan};
        std::vector<char> buffer(16384);
        // The answer begins with the item asked for. Another item there, such as the mark for a
        // plan too long for the buffer, means that no plan can be read.
        if (isc_dsql_sql_info(status, &stmt, sizeof items, items, short(buffer.size()), buffer.data()) ||
            buffer[0] != isc_info_sql_get_plan)
            return std::nullopt;
        // Two length bytes, lowest first, follow the item and the text starts at the fourth byte:
        // lengths of 44 and 1 make 44 + 256 = 300 bytes.
        const int length = isc_vax_integer(buffer.data() + 1, 2);
        return QString::fromUtf8(buffer.data() + 3, length).trimmed();
    }

    // Only prepares the statement and never executes it, so a parameter may stay unfilled and no
    // rows are read. On failure the columns are empty and status still holds the reason, which
    // queryFacts() reads.
    StatementFacts describe(const QByteArray& sql) {
        const CLocaleScope c;
        StatementFacts facts;
        prepared.clear();
        if (prepareText(sql).error != DbError::None)
            return facts;
        for (short i = 0; i < output.da()->sqld; ++i) {
            const XSQLVAR& var = output.da()->sqlvar[i];
            facts.columns.push_back({columnName(var), typeName(var), isNumberVar(var), isTextVar(var)});
        }
        facts.plan = plan();
        return facts;
    }

    ISC_STATUS_ARRAY status{};
    isc_db_handle db = 0;
    isc_tr_handle tr = 0;
    isc_stmt_handle stmt = 0;
    Columns input;
    Columns output;
    // The key of the look-up that stmt holds; empty when it holds none or a statement of the
    // installation check.
    QString prepared;
    bool numberKey = false;
    bool noneKey = false; // the barcode is compared with text of character set NONE
    QString noneCharset; // the code page of text of character set NONE (charset=)
};

// "PLAN JOIN (B INDEX (BARKODLAR_BARKOD), S INDEX (RDB$PRIMARY1))": the indexes the plan
// names, joined by ", "; nullopt when it reads in natural order only.
std::optional<QString> indexesInPlan(const QString& plan) {
    QStringList names;
    // The 7 is the length of "INDEX (". From "PLAN (T INDEX (A, B))" the text up to the next
    // bracket is "A, B", which is split into two names and joined again.
    for (qsizetype at = plan.indexOf(QLatin1String("INDEX (")); at >= 0;
         at = plan.indexOf(QLatin1String("INDEX ("), at + 7))
        for (const QString& name : plan.mid(at + 7).section(QLatin1Char(')'), 0, 0).split(QLatin1Char(',')))
            names << name.trimmed();
    if (names.isEmpty())
        return std::nullopt;
    return names.join(QStringLiteral(", "));
}

// Leaves connecting, deadlines and dropping of links to the base class and adds the fact queries
// and the cancelling of a call that overran.
class FirebirdSource final : public BlockingSource<Link> {
public:
    FirebirdSource(ServerUrl url, const QString& password)
        : BlockingSource(std::move(url), password.toUtf8()) {}

    std::optional<ServerFacts> facts(Deadline deadline) override {
        using Row = std::optional<std::vector<std::optional<QString>>>;
        const std::optional<std::pair<Row, Row>> found =
            onLink<std::pair<Row, Row>>(deadline, [](Link& link, QString&) {
                return std::pair{
                    link.firstRow("SELECT rdb$get_context('SYSTEM', 'ENGINE_VERSION') FROM rdb$database"),
                    // Servers before 3.0 know no wire encryption and no such variable.
                    link.firstRow("SELECT rdb$get_context('SYSTEM', 'WIRE_ENCRYPTED') FROM rdb$database")};
            });
        // The version is required, but a failed second query is not an error: it only leaves the
        // connection reported as unencrypted.
        if (!found || !found->first || found->first->empty())
            return std::nullopt;
        const Row& crypt = found->second;
        ServerFacts facts;
        facts.product = QStringLiteral("Firebird");
        facts.version = found->first->front().value_or(QString());
        facts.encrypted =
            crypt && !crypt->empty() &&
            crypt->front().value_or(QString()).compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0;
        if (facts.encrypted)
            facts.cipher = QStringLiteral("Firebird kablo şifrelemesi");
        return facts;
    }

    std::optional<ServerTableFacts> tableFacts(const QString& table, const QString& keyColumn,
                                               Deadline deadline) override {
        const QString name = firebirdIdentifier(table);
        const QString key = firebirdIdentifier(keyColumn);
        // The names are captured by value, because the worker may still be running after this call
        // has given up and returned.
        return onLink<ServerTableFacts>(deadline, [name, key](Link& link, QString&) {
            ServerTableFacts f;
            const StatementFacts all = link.describe("SELECT * FROM " + name.toUtf8());
            f.columns = all.columns;
            // A statement that could not be prepared gives no columns, so a table that is missing
            // and one that may not be read both count as not found.
            f.found = !f.columns.empty();
            bool hasKey = false;
            // The quotes around the key are taken off before comparing, so "BARKOD" in quotes
            // matches the column BARKOD.
            for (const ServerColumn& c : f.columns)
                hasKey = hasKey || c.name.compare(key.mid(1, key.size() - 2), Qt::CaseInsensitive) == 0;
            // Without the key column the second statement could not be prepared, so no plan is
            // asked for and planKnown is not set here.
            if (hasKey) {
                const StatementFacts lookup =
                    link.describe("SELECT * FROM " + name.toUtf8() + " WHERE " + key.toUtf8() + " = ?");
                f.planKnown = lookup.plan.has_value();
                if (lookup.plan)
                    f.index = indexesInPlan(*lookup.plan);
            }
            return f;
        });
    }

    std::optional<ServerTableFacts> queryFacts(const QString& statement, Deadline deadline) override {
        // Checked before connecting, so a refused query never reaches the server.
        const ShopQueryCheck check = checkShopQuery(statement, SqlDialect::Firebird);
        if (!check.statement) {
            message_ = check.error;
            return std::nullopt;
        }
        // The result is an optional within an optional: the outer one is empty when there was no
        // connection or the work overran, the inner one when the statement failed. value_or()
        // makes both a plain nullopt.
        return onLink<std::optional<ServerTableFacts>>(
                   deadline,
                   [sql = check.statement->toUtf8()](Link& link,
                                                     QString& message) -> std::optional<ServerTableFacts> {
                       const StatementFacts shop = link.describe(sql);
                       if (shop.columns.empty()) {
                           message = messageOf(link.status);
                           return std::nullopt;
                       }
                       ServerTableFacts facts;
                       facts.found = true;
                       facts.columns = shop.columns;
                       facts.planKnown = shop.plan.has_value();
                       if (shop.plan)
                           facts.index = indexesInPlan(*shop.plan);
                       return facts;
                   })
            .value_or(std::nullopt);
    }

private:
    // The call still running on the server is called off, from a worker of its own: the request
    // goes over the same link, which may hang as well. The look-up's worker still holds the
    // attachment and lets it go when its call returns.
    void abandon(const std::shared_ptr<Link>& link) override {
        // Reached only for a link that had been connected. An overrun while connecting has no kept
        // link yet and ends by the attachment's own time limit.
        detail::startWorker(
            [link] {
                const CLocaleScope c;
                ISC_STATUS_ARRAY status;
                // Uses a vector of its own, since the call being cancelled may be writing to the
                // link's. That call then returns with isc_cancelled.
                fb_cancel_operation(status, &link->db, fb_cancel_raise);
            },
            [] {});
    }
};

} // namespace

// Does not connect yet; the first look-up or fact query does, within its own deadline.
std::unique_ptr<ServerSource> makeFirebirdSource(const ServerUrl& url, const QString& password) {
    return std::make_unique<FirebirdSource>(url, password);
}

} // namespace platform
