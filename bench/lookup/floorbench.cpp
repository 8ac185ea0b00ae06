#include "floorbench.h"

#include "median.h"

#include <QElapsedTimer>
#include <cstdio>
#include <ibase.h>
#include <libpq-fe.h>
#include <vector>

namespace {

constexpr int kRuns = 2001;

double milliseconds(const QElapsedTimer& timer) {
    return double(timer.nsecsElapsed()) / 1e6;
}

} // namespace

std::optional<double> postgreSqlFloor(const QByteArray& connectionInfo, const QByteArray& statement,
                                      QString (*barcode)(int)) {
    PGconn* conn = PQconnectdb(connectionInfo.constData());
    if (PQstatus(conn) != CONNECTION_OK) {
        std::fprintf(stderr, "libpq: %s\n", PQerrorMessage(conn));
        PQfinish(conn);
        return std::nullopt;
    }
    PGresult* prepared = PQprepare(conn, "floor", statement.constData(), 1, nullptr);
    const bool ok = PQresultStatus(prepared) == PGRES_COMMAND_OK;
    PQclear(prepared);
    std::vector<double> ms;
    for (int i = 0; ok && i < kRuns; ++i) {
        const QByteArray value = barcode(i).toUtf8();
        const char* values[] = {value.constData()};
        QElapsedTimer timer;
        timer.start();
        PGresult* result = PQexecPrepared(conn, "floor", 1, values, nullptr, nullptr, 0);
        const bool answered = PQresultStatus(result) == PGRES_TUPLES_OK;
        PQclear(result);
        if (!answered)
            break;
        ms.push_back(milliseconds(timer));
    }
    PQfinish(conn);
    if (ms.size() != std::size_t(kRuns)) {
        std::fprintf(stderr, "libpq loop failed\n");
        return std::nullopt;
    }
    return median(ms);
}

std::optional<double> firebirdFloor(const QByteArray& database, const QByteArray& user, const QByteArray& password,
                                    const QByteArray& statement, QString (*barcode)(int)) {
    ISC_STATUS_ARRAY status{};
    isc_db_handle db = 0;
    isc_tr_handle tr = 0;
    isc_stmt_handle stmt = 0;
    std::vector<char> dpb{isc_dpb_version1};
    for (const auto& [item, value] : {std::pair{char(isc_dpb_user_name), user}, {char(isc_dpb_password), password},
                                      {char(isc_dpb_lc_ctype), QByteArray("UTF8")}}) {
        dpb.push_back(item);
        dpb.push_back(char(value.size()));
        dpb.insert(dpb.end(), value.begin(), value.end());
    }
    static char tpb[] = {isc_tpb_version3, isc_tpb_read, isc_tpb_read_committed, isc_tpb_rec_version, isc_tpb_nowait};
    std::vector<char> outArea(XSQLDA_LENGTH(8));
    auto* out = reinterpret_cast<XSQLDA*>(outArea.data());
    out->version = SQLDA_VERSION1;
    out->sqln = 8;
    std::vector<char> inArea(XSQLDA_LENGTH(1));
    auto* in = reinterpret_cast<XSQLDA*>(inArea.data());
    in->version = SQLDA_VERSION1;
    in->sqln = 1;
    if (isc_attach_database(status, short(database.size()), database.constData(), &db, short(dpb.size()), dpb.data()) ||
        isc_start_transaction(status, &tr, 1, &db, short(sizeof tpb), tpb) ||
        isc_dsql_allocate_statement(status, &db, &stmt) ||
        isc_dsql_prepare(status, &tr, &stmt, 0, statement.constData(), SQL_DIALECT_V6, out) ||
        isc_dsql_describe_bind(status, &stmt, 1, in) || out->sqld > out->sqln || in->sqld != 1) {
        const ISC_STATUS* vector = status;
        char text[512];
        while (fb_interpret(text, sizeof text, &vector) > 0)
            std::fprintf(stderr, "fbclient: %s\n", text);
        return std::nullopt;
    }
    std::vector<std::vector<char>> buffers(std::size_t(out->sqld));
    std::vector<short> nulls(std::size_t(out->sqld));
    for (short c = 0; c < out->sqld; ++c) {
        buffers[std::size_t(c)].resize(std::size_t(out->sqlvar[c].sqllen) + 2);
        out->sqlvar[c].sqldata = buffers[std::size_t(c)].data();
        out->sqlvar[c].sqlind = &nulls[std::size_t(c)];
    }
    std::vector<double> ms;
    for (int i = 0; i < kRuns; ++i) {
        QByteArray value = barcode(i).toUtf8();
        short notNull = 0;
        in->sqlvar[0].sqltype = SQL_TEXT;
        in->sqlvar[0].sqllen = short(value.size());
        in->sqlvar[0].sqldata = value.data();
        in->sqlvar[0].sqlind = &notNull;
        QElapsedTimer timer;
        timer.start();
        if (isc_dsql_execute(status, &tr, &stmt, SQL_DIALECT_V6, in))
            break;
        const ISC_STATUS fetched = isc_dsql_fetch(status, &stmt, SQL_DIALECT_V6, out);
        isc_dsql_free_statement(status, &stmt, DSQL_close);
        if (fetched != 0 && fetched != 100)
            break;
        ms.push_back(milliseconds(timer));
    }
    isc_dsql_free_statement(status, &stmt, DSQL_drop);
    isc_commit_transaction(status, &tr);
    isc_detach_database(status, &db);
    if (ms.size() != std::size_t(kRuns)) {
        std::fprintf(stderr, "fbclient loop failed\n");
        return std::nullopt;
    }
    return median(ms);
}
