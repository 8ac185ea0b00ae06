#include "floorbench.h"

#include <QElapsedTimer>
#include <cstdio>
#include <ibase.h>
#include <libpq-fe.h>
#include <vector>

namespace {

double milliseconds(const QElapsedTimer& timer) {
    return double(timer.nsecsElapsed()) / 1e6;
}

class PostgreSqlLoop final : public ClientLoop {
public:
    explicit PostgreSqlLoop(PGconn* conn) : conn_(conn) {}
    ~PostgreSqlLoop() override { PQfinish(conn_); }

    std::optional<double> lookUp(const QString& barcode) override {
        const QByteArray value = barcode.toUtf8();
        const char* values[] = {value.constData()};
        QElapsedTimer timer;
        timer.start();
        PGresult* result = PQexecPrepared(conn_, "floor", 1, values, nullptr, nullptr, 0);
        const bool answered = PQresultStatus(result) == PGRES_TUPLES_OK;
        PQclear(result);
        const double ms = milliseconds(timer);
        return answered ? std::optional<double>(ms) : std::nullopt;
    }

private:
    PGconn* conn_;
};

class FirebirdLoop final : public ClientLoop {
public:
    ~FirebirdLoop() override {
        isc_dsql_free_statement(status_, &stmt_, DSQL_drop);
        isc_commit_transaction(status_, &tr_);
        isc_detach_database(status_, &db_);
    }

    bool open(const QByteArray& database, const QByteArray& user, const QByteArray& password,
              const QByteArray& statement) {
        std::vector<char> dpb{isc_dpb_version1};
        for (const auto& [item, value] : {std::pair{char(isc_dpb_user_name), user},
                                          {char(isc_dpb_password), password},
                                          {char(isc_dpb_lc_ctype), QByteArray("UTF8")}}) {
            dpb.push_back(item);
            dpb.push_back(char(value.size()));
            dpb.insert(dpb.end(), value.begin(), value.end());
        }
        static char tpb[] = {isc_tpb_version3, isc_tpb_read, isc_tpb_read_committed, isc_tpb_rec_version,
                             isc_tpb_nowait};
        outArea_.resize(XSQLDA_LENGTH(8));
        out()->version = SQLDA_VERSION1;
        out()->sqln = 8;
        inArea_.resize(XSQLDA_LENGTH(1));
        in()->version = SQLDA_VERSION1;
        in()->sqln = 1;
        if (isc_attach_database(status_, short(database.size()), database.constData(), &db_,
                                short(dpb.size()), dpb.data()) ||
            isc_start_transaction(status_, &tr_, 1, &db_, short(sizeof tpb), tpb) ||
            isc_dsql_allocate_statement(status_, &db_, &stmt_) ||
            isc_dsql_prepare(status_, &tr_, &stmt_, 0, statement.constData(), SQL_DIALECT_V6, out()) ||
            isc_dsql_describe_bind(status_, &stmt_, 1, in()) || out()->sqld > out()->sqln ||
            in()->sqld != 1) {
            const ISC_STATUS* vector = status_;
            char text[512];
            while (fb_interpret(text, sizeof text, &vector) > 0)
                std::fprintf(stderr, "fbclient: %s\n", text);
            return false;
        }
        buffers_.resize(std::size_t(out()->sqld));
        nulls_.resize(std::size_t(out()->sqld));
        for (short c = 0; c < out()->sqld; ++c) {
            buffers_[std::size_t(c)].resize(std::size_t(out()->sqlvar[c].sqllen) + 2);
            out()->sqlvar[c].sqldata = buffers_[std::size_t(c)].data();
            out()->sqlvar[c].sqlind = &nulls_[std::size_t(c)];
        }
        return true;
    }

    std::optional<double> lookUp(const QString& barcode) override {
        QByteArray value = barcode.toUtf8();
        short notNull = 0;
        in()->sqlvar[0].sqltype = SQL_TEXT;
        in()->sqlvar[0].sqllen = short(value.size());
        in()->sqlvar[0].sqldata = value.data();
        in()->sqlvar[0].sqlind = &notNull;
        QElapsedTimer timer;
        timer.start();
        if (isc_dsql_execute(status_, &tr_, &stmt_, SQL_DIALECT_V6, in()))
            return std::nullopt;
        const ISC_STATUS fetched = isc_dsql_fetch(status_, &stmt_, SQL_DIALECT_V6, out());
        isc_dsql_free_statement(status_, &stmt_, DSQL_close);
        const double ms = milliseconds(timer);
        return fetched == 0 || fetched == 100 ? std::optional<double>(ms) : std::nullopt;
    }

private:
    XSQLDA* out() { return reinterpret_cast<XSQLDA*>(outArea_.data()); }
    XSQLDA* in() { return reinterpret_cast<XSQLDA*>(inArea_.data()); }

    ISC_STATUS_ARRAY status_{};
    isc_db_handle db_ = 0;
    isc_tr_handle tr_ = 0;
    isc_stmt_handle stmt_ = 0;
    std::vector<char> outArea_;
    std::vector<char> inArea_;
    std::vector<std::vector<char>> buffers_;
    std::vector<short> nulls_;
};

} // namespace

std::unique_ptr<ClientLoop> postgreSqlLoop(const QByteArray& connectionInfo, const QByteArray& statement) {
    PGconn* conn = PQconnectdb(connectionInfo.constData());
    if (PQstatus(conn) != CONNECTION_OK) {
        std::fprintf(stderr, "libpq: %s\n", PQerrorMessage(conn));
        PQfinish(conn);
        return nullptr;
    }
    auto loop = std::make_unique<PostgreSqlLoop>(conn);
    PGresult* prepared = PQprepare(conn, "floor", statement.constData(), 1, nullptr);
    const bool ok = PQresultStatus(prepared) == PGRES_COMMAND_OK;
    if (!ok)
        std::fprintf(stderr, "libpq: %s\n", PQresultErrorMessage(prepared));
    PQclear(prepared);
    return ok ? std::move(loop) : nullptr;
}

std::unique_ptr<ClientLoop> firebirdLoop(const QByteArray& database, const QByteArray& user,
                                         const QByteArray& password, const QByteArray& statement) {
    auto loop = std::make_unique<FirebirdLoop>();
    if (!loop->open(database, user, password, statement))
        return nullptr;
    return loop;
}
