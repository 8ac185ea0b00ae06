#include "serverbench.h"

#include "benchfolder.h"
#include "lookuprun.h"
#include "median.h"
#include "keptsource.h"
#include "tempprogramfolder.h"
#include "testserver.h"

#include <QElapsedTimer>
#include <atomic>
#include <cstdio>
#include <thread>
#include <vector>

namespace {

using zolvek::testsupport::TestServer;

constexpr int kRows = 1'000'000;
constexpr int kRuns = 201;
constexpr int kLoops = 10;
constexpr auto kRateDuration = std::chrono::seconds(3);
const QString kPassword = QStringLiteral("Tezgah;1=\"'");

// A million rows as the Access benchmark writes them: barkod the row number in 13 digits,
// urun "Ürün N", satis N / 100; an index on barkod; a read-only user.
bool seed(TestServer& server) {
    if (server.kind() == TestServer::Kind::PostgreSql)
        return server.run(QStringLiteral(
            "CREATE ROLE kiosk LOGIN PASSWORD 'Tezgah;1=\"''';"
            "CREATE TABLE urunler (barkod varchar(20), urun text, satis numeric(12,2));"
            "INSERT INTO urunler SELECT lpad(i::text, 13, '0'), 'Ürün ' || i, i / 100.0 "
            "FROM generate_series(1, 1000000) i;"
            "CREATE INDEX urunler_barkod ON urunler (barkod); ANALYZE urunler;"
            "GRANT SELECT ON urunler TO kiosk;"));
    // The sequence table seq_1_to_1000000 is there in whichever database is chosen.
    return server.run(QStringLiteral("CREATE DATABASE bench CHARACTER SET utf8mb4;")) &&
           server.run(QStringLiteral(
        "CREATE USER kiosk@'127.0.0.1' IDENTIFIED BY 'Tezgah;1=\"''';"
        "CREATE TABLE bench.urunler (barkod VARCHAR(20), urun VARCHAR(40), satis DECIMAL(12,2)) CHARACTER SET utf8mb4;"
        "INSERT INTO bench.urunler SELECT LPAD(seq, 13, '0'), CONCAT('Ürün ', seq), seq / 100 "
        "FROM seq_1_to_1000000;"
        "CREATE INDEX urunler_barkod ON bench.urunler (barkod); ANALYZE TABLE bench.urunler;"
        "GRANT SELECT ON bench.urunler TO kiosk@'127.0.0.1';"), QStringLiteral("bench"));
}

double milliseconds(const QElapsedTimer& timer) {
    return double(timer.nsecsElapsed()) / 1e6;
}

// Whole look-ups through the window's code, found and not found in turn.
std::optional<double> windowLookups(const QString& url) {
    zolvek::testsupport::TempProgramFolder folder;
    if (!folder.writeSettings(url) || !folder.writePasswordSetting(kPassword))
        return std::nullopt;
    std::vector<double> ms;
    for (int i = 0; i < kRuns; ++i) {
        const bool found = i % 2 == 0;
        const int row = 1 + int((std::int64_t(i) * 7919) % (kRows - 1));
        const QString barcode = found ? generatedBarcode(row) : generatedBarcode(kRows + 1 + i);
        QElapsedTimer timer;
        timer.start();
        const std::optional<LookupAnswer> answer = runLookup(folder.path(), barcode);
        if (i > 0) // the first makes the connection
            ms.push_back(milliseconds(timer));
        if (!answer || answer->found != found || (found && answer->name != QStringLiteral("Ürün %1").arg(row))) {
            std::fprintf(stderr, "server look-up of %s gave a wrong answer\n", qPrintable(barcode));
            return std::nullopt;
        }
    }
    return median(ms);
}

// Look-ups per second of loops concurrent loops, each with a source (and connection) of its own.
std::optional<double> rate(const platform::ServerUrl& url, int loops) {
    std::atomic<long> done{0};
    std::atomic<bool> failed{false};
    std::atomic<bool> stop{false};
    std::vector<std::thread> threads;
    std::vector<std::unique_ptr<platform::ServerSource>> sources;
    for (int t = 0; t < loops; ++t) {
        sources.push_back(platform::makeServerSource(url, kPassword));
        if (sources.back()->connect(std::chrono::steady_clock::now() + platform::kLookupBudget) !=
            platform::DbError::None)
            return std::nullopt;
    }
    QElapsedTimer timer;
    timer.start();
    for (int t = 0; t < loops; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; !stop; ++i) {
                const int row = 1 + int((std::int64_t(i) * 7919 + t * 104729) % (kRows - 1));
                const platform::ServerAnswer answer = sources[std::size_t(t)]->findFirst(
                    {QStringLiteral("urunler"), QStringLiteral("barkod"), generatedBarcode(row)},
                    std::chrono::steady_clock::now() + platform::kLookupBudget);
                if (answer.error != platform::DbError::None || !answer.row) {
                    failed = true;
                    return;
                }
                ++done;
            }
        });
    std::this_thread::sleep_for(kRateDuration);
    stop = true;
    for (std::thread& thread : threads)
        thread.join();
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    if (failed)
        return std::nullopt;
    return double(done) / seconds;
}

} // namespace

std::optional<QString> serverLookupFigures() {
    QString figures;
    for (const TestServer::Kind kind : {TestServer::Kind::PostgreSql, TestServer::Kind::MariaDb}) {
        const bool pg = kind == TestServer::Kind::PostgreSql;
        if (!TestServer::installed(kind)) {
            std::fprintf(stderr, "%s is not installed\n", pg ? "PostgreSQL" : "MariaDB");
            return std::nullopt;
        }
        TestServer server(kind);
        if (!server.start() || !seed(server)) {
            std::fprintf(stderr, "%s\n", qPrintable(server.errorString()));
            return std::nullopt;
        }
        const QString url = server.url(QStringLiteral("kiosk"), pg ? QStringLiteral("postgres") : QStringLiteral("bench"));
        const std::optional<double> ms = windowLookups(url);
        if (!ms)
            return std::nullopt;
        std::printf("%7d rows, %s over loopback, connection kept: look-up %.3f ms (median of %d)\n", kRows,
                    pg ? "PostgreSQL" : "MariaDB", *ms, kRuns - 1);
        figures += QStringLiteral("%1_1m=%2 ").arg(pg ? QStringLiteral("pg") : QStringLiteral("maria")).arg(*ms, 0, 'f', 3);
        if (pg && zolvek::testsupport::odbcDriverInstalled(kind)) {
            // The same look-ups through the unixODBC driver manager and PostgreSQL's ODBC driver.
            const std::optional<double> odbc =
                windowLookups(server.odbcLocation(QStringLiteral("kiosk"), QStringLiteral("postgres")));
            if (!odbc)
                return std::nullopt;
            std::printf("%7d rows, PostgreSQL through ODBC (odbc-postgresql), connection kept: look-up %.3f ms "
                        "(median of %d)\n",
                        kRows, *odbc, kRuns - 1);
            figures += QStringLiteral("odbc_pg_1m=%1 ").arg(*odbc, 0, 'f', 3);
        }
        if (pg) {
            const platform::ServerUrl parsed = *platform::parseServerUrl(url).url;
            const std::optional<double> one = rate(parsed, 1);
            const std::optional<double> ten = rate(parsed, kLoops);
            if (!one || !ten) {
                std::fprintf(stderr, "concurrent look-ups failed\n");
                return std::nullopt;
            }
            std::printf("%7d rows, PostgreSQL: %.0f look-ups/s in one loop, %.0f in %d concurrent loops (%.1fx)\n",
                        kRows, *one, *ten, kLoops, *ten / *one);
            figures += QStringLiteral("pg_1m_x1=%1 pg_1m_x10=%2 ").arg(*one, 0, 'f', 0).arg(*ten, 0, 'f', 0);
        }
        std::fflush(stdout);
    }
    return figures.trimmed();
}
