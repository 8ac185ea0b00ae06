/*
 * Times look-ups of a barcode among a million indexed rows on three kinds of database server and
 * returns the figures as one line. serverLookupFigures starts and fills one server at a time, then
 * hands its address to windowLookups, which times the whole look-up, its parts and, where there is
 * one, a bare client loop in the same rounds. rate counts look-ups per second in PostgreSQL. The
 * seeding, the barcode formula and the expected names must agree, because answers are checked
 * against them. A failure in a measurement ends the run with no figures.
 */
#include "serverbench.h"

#include "benchfolder.h"
#include "ayarlarkayit.h"
#include "floorbench.h"
#include "lookuprun.h"
#include "median.h"
#include "passwordsetting.h"
#include "shopquerysetting.h"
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
// The first run is thrown away, which leaves runs 1 to 200: 100 with a barcode that exists and 100
// with one that does not.
constexpr int kRuns = 201;
constexpr int kLoops = 10;
constexpr auto kRateDuration = std::chrono::seconds(3);
// Holds a semicolon, an equals sign and both kinds of quote, characters that connection strings
// and SQL treat specially. The seeding statements spell the same password with its single quote
// doubled, so a change here has to be made there too.
const QString kPassword = QStringLiteral("Tezgah;1=\"'");

// The shop's query on the three tables most sales programs keep: items, barcodes (a piece's and a
// box's for each item), prices by number and kind, without tax.
const QString kThreeTableQuery = QStringLiteral(
    "SELECT s.ad AS urun, f.fiyat * (100 + s.kdv) / 100 AS satis FROM barkodlar b "
    "JOIN stokkart s ON s.id = b.stok_id "
    "JOIN fiyatlar f ON f.stok_id = s.id AND f.fiyat_no = 1 AND f.tip = 'S' WHERE b.barkod = ?");

// The statements the sources prepare for the window's look-up, for the floors.
const QByteArray kPgStatement = "SELECT \"barkod\", urun, satis FROM \"urunler\" WHERE \"barkod\" = $1 "
                                "ORDER BY urun IS NULL, urun, satis IS NULL, satis LIMIT 1";
// Firebird stores unquoted names in capitals, and the seeding creates urunler without quotes, so
// the quoted names here have to be in capitals to match. PostgreSQL folds to lower case instead,
// hence the spelling in the statement above.
const QByteArray kFbStatement = "SELECT FIRST 1 \"BARKOD\", urun, satis FROM \"URUNLER\" WHERE \"BARKOD\" = ? "
                                "ORDER BY urun NULLS LAST, satis NULLS LAST";

// Found and not found in turn, as the window's figures are taken.
QString alternateBarcode(int i) {
    // Multiplying by 7919 spreads the found rows over the table: run 0 asks for row 1, run 2 for
    // row 15839. Odd runs ask for numbers past the last row, 1000002 for run 1. windowLookups
    // repeats this formula to know which name to expect, so the two change together.
    return i % 2 == 0 ? generatedBarcode(1 + int((std::int64_t(i) * 7919) % (kRows - 1)))
                      : generatedBarcode(kRows + 1 + i);
}

// A million rows as the Access benchmark writes them: barkod the row number in 13 digits,
// urun "Ürün N", satis N / 100; an index on barkod; a read-only user.
bool seed(TestServer& server) {
    // The user is made first, in a call that names no database, and the table after it in bench.
    // SET TERM moves the end mark to ^ so that the semicolons inside the block do not cut it
    // short, then puts it back. The rows are committed before the index is built on them.
    if (server.kind() == TestServer::Kind::Firebird)
        return server.run(QStringLiteral("CREATE OR ALTER USER kiosk PASSWORD 'Tezgah;1=\"''';")) &&
               server.run(QStringLiteral(
                              "CREATE TABLE urunler (barkod VARCHAR(20), urun VARCHAR(40), satis NUMERIC(12,2));\n"
                              "SET TERM ^ ;\n"
                              "EXECUTE BLOCK AS DECLARE i INTEGER = 1; BEGIN WHILE (i <= 1000000) DO BEGIN "
                              "INSERT INTO urunler VALUES (LPAD(:i, 13, '0'), 'Ürün ' || :i, :i / 100.00); i = i + 1; "
                              "END END^\n"
                              "SET TERM ; ^\n"
                              "COMMIT;\n"
                              "CREATE INDEX urunler_barkod ON urunler (barkod);\n"
                              "GRANT SELECT ON urunler TO kiosk;"),
                          QStringLiteral("bench"));
    // Dividing by 100.0 keeps the fraction: 5 / 100 would be 0 in whole numbers, while 5 / 100.0
    // gives 0.05. ANALYZE gives the planner statistics on the new table before anything is timed.
    // The role belongs to the whole server, so seedThreeTables can grant to it from another
    // database.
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

// A million items in three tables, in PostgreSQL: item N has the barcode of row N and, for its
// box, "2" and N in 12 digits; prices 1 and 2 for sale and 1 for purchase, N / 100 the sale
// price number 1 without its 20 % tax.
bool seedThreeTables(TestServer& server) {
    // The tables need a connection to the new database, so CREATE DATABASE stands in a call of its
    // own. Item 12 gets barcodes 0000000000012 and 2000000000012 and a sale price 1 of 0.12, which
    // the query turns into 0.12 * 120 / 100 = 0.144. seed has to run first, since it creates the
    // kiosk role.
    return server.run(QStringLiteral("CREATE DATABASE satis;")) &&
           server.run(QStringLiteral(
                          "CREATE TABLE stokkart (id integer PRIMARY KEY, ad text, kdv integer);"
                          "CREATE TABLE barkodlar (stok_id integer, barkod varchar(20));"
                          "CREATE TABLE fiyatlar (stok_id integer, fiyat_no integer, tip char(1), fiyat numeric(12,2));"
                          "INSERT INTO stokkart SELECT i, 'Ürün ' || i, 20 FROM generate_series(1, 1000000) i;"
                          "INSERT INTO barkodlar SELECT i, lpad(i::text, 13, '0') FROM generate_series(1, 1000000) i;"
                          "INSERT INTO barkodlar SELECT i, '2' || lpad(i::text, 12, '0') FROM generate_series(1, 1000000) i;"
                          "INSERT INTO fiyatlar SELECT i, 1, 'S', i / 100.0 FROM generate_series(1, 1000000) i;"
                          "INSERT INTO fiyatlar SELECT i, 2, 'S', i / 200.0 FROM generate_series(1, 1000000) i;"
                          "INSERT INTO fiyatlar SELECT i, 1, 'A', i / 300.0 FROM generate_series(1, 1000000) i;"
                          "CREATE INDEX barkodlar_barkod ON barkodlar (barkod);"
                          "CREATE INDEX fiyatlar_stok ON fiyatlar (stok_id, fiyat_no, tip);"
                          "ANALYZE; GRANT SELECT ON stokkart, barkodlar, fiyatlar TO kiosk;"),
                      QStringLiteral("satis"));
}

// A libpq keyword/value string, each value quoted.
QByteArray connectionInfo(const TestServer& server, const QString& database) {
    auto quoted = [](QString value) {
        // Backslashes are doubled before the quotes are escaped. The other way round, the
        // backslash put before a quote would be doubled as well, and the quote would end the value
        // early.
        value.replace(QLatin1Char('\\'), QStringLiteral("\\\\")).replace(QLatin1Char('\''), QStringLiteral("\\'"));
        return QLatin1Char('\'') + value + QLatin1Char('\'');
    };
    return QStringLiteral("host=127.0.0.1 port=%1 dbname=%2 user=kiosk password=%3")
        .arg(server.port())
        .arg(quoted(database), quoted(kPassword))
        .toUtf8();
}

double milliseconds(const QElapsedTimer& timer) {
    return double(timer.nsecsElapsed()) / 1e6;
}

// The window's look-up measured in turns with its parts, found and not found in turn: the whole
// look-up through the window's code; the settings files it reads (QEL.dll twice, for ip= and
// sorgu=, and QEL.key); the kept source's own look-up; the client library alone, where floor is
// given. Medians in milliseconds; nullopt when any answered wrong.
struct InTurns {
    double window = 0;
    double settings = 0;
    double source = 0;
    // Stays 0 when no client loop is measured; report divides by it, so such a result must not go
    // there.
    double floor = 0;
};

// url must be one that parseServerUrl accepts, as the result is dereferenced directly. A query is
// written to the settings as a sorgu= line and also handed to the source, so the window and the
// direct look-up ask the same thing; an empty one leaves the line out. floor may be null.
std::optional<InTurns> windowLookups(const QString& url, ClientLoop* floor, const QString& query = QString()) {
    zolvek::testsupport::TempProgramFolder folder;
    const QByteArray settings = "[ayar]\r\nip=" + url.toUtf8() + "\r\n" +
                                (query.isEmpty() ? QByteArray() : "sorgu=" + query.toUtf8() + "\r\n");
    if (!folder.writeSettingsText(settings) || !folder.writePasswordSetting(kPassword))
        return std::nullopt;
    const QString settingsFile = folder.filePath(QStringLiteral("QEL.dll"));
    const QString keyFile = folder.filePath(QStringLiteral("QEL.key"));
    const std::shared_ptr<platform::ServerSource> source =
        platform::keptServerSource(*platform::parseServerUrl(url).url, kPassword);
    std::vector<double> window, files, own, alone;
    for (int i = 0; i < kRuns; ++i) {
        const bool found = i % 2 == 0;
        const int row = 1 + int((std::int64_t(i) * 7919) % (kRows - 1));
        const QString barcode = alternateBarcode(i);
        QElapsedTimer timer;
        timer.start();
        const std::optional<LookupAnswer> answer = runLookup(folder.path(), barcode);
        const double ms = milliseconds(timer);
        // The name is compared too, so a look-up that returns some other row counts as wrong. Both
        // seedings name row N alike, so one check serves both. The time was taken before the check
        // and does not include it.
        if (!answer || answer->found != found || (found && answer->name != QStringLiteral("Ürün %1").arg(row))) {
            std::fprintf(stderr, "server look-up of %s gave a wrong answer\n", qPrintable(barcode));
            return std::nullopt;
        }
        timer.restart();
        const QString ip = ayarlarkayit::ReadSetting(QStringLiteral("ayar"), QStringLiteral("ip"), settingsFile);
        const std::optional<QString> sorgu = zolvek::lookup::readShopQuery(settingsFile);
        const platform::PasswordSetting password = platform::readPasswordSetting(keyFile);
        const double filesMs = milliseconds(timer);
        timer.restart();
        const platform::ServerAnswer direct =
            source->findFirst({QStringLiteral("urunler"), QStringLiteral("barkod"), barcode, query},
                              std::chrono::steady_clock::now() + platform::kLookupBudget);
        const double ownMs = milliseconds(timer);
        // Without a loop this part counts as 0 ms, so the check below does not take it for a
        // failure: only an empty value means that the loop failed.
        const std::optional<double> floorMs = floor ? floor->lookUp(barcode) : std::optional<double>(0);
        if (ip.isEmpty() || !sorgu || password.password != kPassword || direct.error != platform::DbError::None ||
            direct.row.has_value() != found || !floorMs) {
            std::fprintf(stderr, "a part of the look-up of %s failed\n", qPrintable(barcode));
            return std::nullopt;
        }
        if (i == 0)
            continue; // the first makes the connection
        window.push_back(ms);
        files.push_back(filesMs);
        own.push_back(ownMs);
        alone.push_back(*floorMs);
    }
    return InTurns{median(window), median(files), median(own), median(alone)};
}

// The figures of one measurement, and a line that says where the window's time goes.
void report(const char* what, const char* key, const InTurns& m, QString& figures, const char* floorKey) {
    std::printf("%s: look-up %.3f ms (median of %d); of it the settings files %.3f ms, our source %.3f ms, "
                "the client library alone %.3f ms (the look-up %.2fx of it)\n",
                what, m.window, kRuns - 1, m.settings, m.source, m.floor, m.window / m.floor);
    // Each pair ends with a space, so figures can be appended in a row; serverLookupFigures trims
    // the last one.
    figures += QStringLiteral("%1=%2 %3=%4 ").arg(QLatin1String(key)).arg(m.window, 0, 'f', 3)
                   .arg(QLatin1String(floorKey)).arg(m.floor, 0, 'f', 3);
}

// Look-ups per second of loops concurrent loops, each with a source (and connection) of its own.
std::optional<double> rate(const platform::ServerUrl& url, int loops) {
    std::atomic<long> done{0};
    std::atomic<bool> failed{false};
    std::atomic<bool> stop{false};
    std::vector<std::thread> threads;
    std::vector<std::unique_ptr<platform::ServerSource>> sources;
    // The sources connect one after another before the clock starts, so connection time stays out
    // of the rate. A failed connection can return from here at once because no thread is running
    // yet.
    for (int t = 0; t < loops; ++t) {
        sources.push_back(platform::makeServerSource(url, kPassword));
        if (sources.back()->connect(std::chrono::steady_clock::now() + platform::kLookupBudget) !=
            platform::DbError::None)
            return std::nullopt;
    }
    QElapsedTimer timer;
    timer.start();
    // t is captured by value, as the loop variable changes while the threads run. The rest is
    // shared by reference and outlives them, since they are joined before the function returns.
    for (int t = 0; t < loops; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; !stop; ++i) {
                // 104729 sets the loops apart: with i at 0, loop 0 starts at row 1 and loop 1 at
                // row 104730. The product is made in 64 bits because i has no fixed end here, and
                // i * 7919 would pass the range of a 32-bit int after about 271 thousand turns.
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
    // Read after the joins: look-ups under way when stop was set are still counted in done, so the
    // time they took has to be in the divisor too.
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    if (failed)
        return std::nullopt;
    return double(done) / seconds;
}

} // namespace

std::optional<QString> serverLookupFigures() {
    QString figures;
    for (const TestServer::Kind kind : {TestServer::Kind::PostgreSql, TestServer::Kind::MariaDb, TestServer::Kind::Firebird}) {
        const bool pg = kind == TestServer::Kind::PostgreSql;
        const bool fb = kind == TestServer::Kind::Firebird;
        const char* name = pg ? "PostgreSQL" : fb ? "Firebird" : "MariaDB";
        if (!TestServer::installed(kind)) {
            std::fprintf(stderr, "%s is not installed\n", name);
            return std::nullopt;
        }
        // Lives for one turn of the loop, so one server object is gone before the next is made.
        // The client loops are declared after it and so are destroyed before it.
        TestServer server(kind);
        if (!server.start() || !seed(server) || (pg && !seedThreeTables(server))) {
            std::fprintf(stderr, "%s\n", qPrintable(server.errorString()));
            return std::nullopt;
        }
        const QString database = pg ? QStringLiteral("postgres") : QStringLiteral("bench");
        const QString url = server.url(QStringLiteral("kiosk"), database);
        // The same statement the source prepares, in the client library alone.
        std::unique_ptr<ClientLoop> floor =
            pg ? postgreSqlLoop(connectionInfo(server, database), kPgStatement)
            : fb ? firebirdLoop(QStringLiteral("127.0.0.1/%1:%2")
                                    .arg(server.port())
                                    .arg(platform::parseServerUrl(url).url->database)
                                    .toUtf8(),
                                "kiosk", kPassword.toUtf8(), kFbStatement)
                 : nullptr;
        if (!pg && !fb) {
            // MariaDB: the window's look-up alone.
            const std::optional<InTurns> m = windowLookups(url, nullptr);
            if (!m)
                return std::nullopt;
            std::printf("%7d rows, MariaDB over loopback, connection kept: look-up %.3f ms (median of %d)\n", kRows,
                        m->window, kRuns - 1);
            figures += QStringLiteral("maria_1m=%1 ").arg(m->window, 0, 'f', 3);
            std::fflush(stdout);
            continue;
        }
        if (!floor)
            return std::nullopt;
        const std::optional<InTurns> m = windowLookups(url, floor.get());
        if (!m)
            return std::nullopt;
        const QString what = QStringLiteral("%1 rows, %2 over loopback, connection kept").arg(kRows).arg(QLatin1String(name));
        report(qPrintable(what), fb ? "fb_1m" : "pg_1m", *m, figures, fb ? "fb_floor_1m" : "pg_floor_1m");
        // Where the driver is not installed this part is left out, and the figures lack its two
        // entries; it is no failure.
        if (pg && zolvek::testsupport::odbcDriverInstalled(kind)) {
            // The same look-ups through the unixODBC driver manager and PostgreSQL's ODBC driver,
            // in turns with the same floor: libpq alone.
            const std::optional<InTurns> odbc =
                windowLookups(server.odbcLocation(QStringLiteral("kiosk"), database), floor.get());
            if (!odbc)
                return std::nullopt;
            report("1000000 rows, PostgreSQL through ODBC (odbc-postgresql), connection kept", "odbc_pg_1m", *odbc,
                   figures, "odbc_pg_floor_1m");
        }
        if (pg) {
            // libpq numbers its parameters, so the ? of the query becomes $1 for the client loop,
            // while the window's settings keep the ?. The query has one ?; a second would also
            // turn into $1.
            std::unique_ptr<ClientLoop> queryFloor =
                postgreSqlLoop(connectionInfo(server, QStringLiteral("satis")),
                               QString(kThreeTableQuery).replace(QLatin1Char('?'), QStringLiteral("$1")).toUtf8());
            if (!queryFloor)
                return std::nullopt;
            const std::optional<InTurns> q =
                windowLookups(server.url(QStringLiteral("kiosk"), QStringLiteral("satis")), queryFloor.get(), kThreeTableQuery);
            if (!q)
                return std::nullopt;
            report("1000000 items in three tables, PostgreSQL, the shop's query", "query_pg_1m", *q, figures,
                   "query_pg_floor_1m");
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
