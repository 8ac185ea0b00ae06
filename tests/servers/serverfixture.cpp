/*
 * Fills a test server with small product databases, and gives the tests the locations, queries and
 * expected prices that go with them. seedProducts picks the script for the server's kind, and each
 * script stops with false when a run fails. seedThreeTables only grants to the user kiosk, whom
 * those scripts create, so it has to come after seedProducts. The two tables of price types decide
 * both which fiyat_TYPE databases exist and which names fiyatTypes gives out, so a new type there
 * also needs its text in fiyatShown.
 */
#include "serverfixture.h"

#include <map>

#include "codepage.h"

#include <QProcess>
#include <map>

namespace zolvek::testsupport {

namespace {

// The type's name on each server and the value as it stands in the SQL, so text values carry their
// own quotes. A null mariadb means that the server has no such type, and both the seeding and
// fiyatTypes pass over it.
struct PriceType {
    const char* postgresql;
    const char* mariadb;
    const char* value;
};
// Name in the database name, type per server, the value stored.
const std::pair<const char*, PriceType> kPriceTypes[] = {
    {"numeric", {"numeric(12,2)", "DECIMAL(12,2)", "12000.50"}},
    {"double", {"double precision", "DOUBLE", "12000.5"}},
    {"real", {"real", "FLOAT", "0.5"}},
    {"integer", {"integer", "INT", "12000"}},
    {"bigint", {"bigint", "BIGINT", "-7"}},
    {"smallint", {"smallint", "SMALLINT", "12"}},
    {"money", {"money", nullptr, "12000.50"}},
    {"text", {"text", "TEXT", "'12,5'"}},
    {"varchar", {"varchar(20)", "VARCHAR(20)", "'12,5'"}},
};

// The rows as they follow VALUES, with no semicolon at the end, shared by the three servers so
// that one expected price fits them all. Each row is barcode, name, price. seedFirebird cuts this
// text at "),", so no name or barcode may hold these two signs together.
QString productRows() {
    return QStringLiteral(
        "('8690504000016', 'Çay Şekerli ğüşiöçı ĞÜŞİÖÇ', 12000.50),"
        "('DUP1', NULL, 9.00), ('DUP1', 'B kaydı', 2.50), ('DUP1', 'A kaydı', 1.25),"
        "('NULLSATIS', 'Fiyatsız ürün', NULL), ('NULLURUN', NULL, 4.75),"
        "('O''REILLY', 'Tek tırnaklı barkod', 7.50), ('EKSI', 'Eksi fiyat', -12.34),"
        "('C1', 'Düz C', 1.00), ('Ç3', 'Çentikli Ç', 3.00)");
}

// The role and the databases are made first, because each later run is given one of those
// databases to work in.
bool seedPostgreSql(TestServer& s) {
    // The password is kKioskPassword with its quote doubled for SQL. The scripts for the other two
    // servers repeat it, so a change has to be made in all of them.
    QString sql = QStringLiteral("CREATE ROLE kiosk LOGIN PASSWORD 'Gizli;şifre''1';"
                                 "CREATE DATABASE magaza; CREATE DATABASE sayibarkod; CREATE DATABASE bos;"
                                 "CREATE DATABASE eksik; CREATE DATABASE kucuk;");
    // Gives fiyat_numeric, fiyat_double and so on, one for each entry of the table.
    for (const auto& [name, type] : kPriceTypes)
        sql += QStringLiteral("CREATE DATABASE fiyat_%1;").arg(QLatin1String(name));
    if (!s.run(sql))
        return false;
    // A few rows with an index and fresh statistics: the planner reads such a table whole.
    if (!s.run(QStringLiteral("CREATE TABLE stok (kod varchar(32), ad varchar(100), fiyat numeric(12,2));"
                              "CREATE INDEX stok_kod ON stok (kod);"
                              "INSERT INTO stok VALUES ") +
                   productRows() +
                   QStringLiteral(";ANALYZE stok;"
                                  "CREATE VIEW urunler (barkod, urun, satis) AS SELECT kod, ad, fiyat FROM stok;"
                                  "GRANT SELECT ON urunler TO kiosk;"),
               QStringLiteral("kucuk")))
        return false;
    // The same rows as in kucuk, but with a serial id and without ANALYZE. The INSERT names its
    // columns because id fills itself and the rows hold three values only. kiosk is granted the
    // view and not stok, which the view reads with its owner's rights.
    if (!s.run(QStringLiteral("CREATE TABLE stok (id serial PRIMARY KEY, kod varchar(32), ad varchar(100), "
                              "fiyat numeric(12,2));"
                              "CREATE INDEX stok_kod ON stok (kod);"
                              "INSERT INTO stok (kod, ad, fiyat) VALUES ") +
                   productRows() +
                   QStringLiteral(";CREATE VIEW urunler (barkod, urun, satis) AS SELECT kod, ad, fiyat FROM stok;"
                                  "GRANT SELECT ON urunler TO kiosk;"),
               QStringLiteral("magaza")))
        return false;
    // For "text" this creates satis text in fiyat_text and stores '12,5', a price with a decimal
    // comma. The barcode is '1' each time.
    for (const auto& [name, type] : kPriceTypes)
        if (!s.run(QStringLiteral("CREATE TABLE urunler (barkod text, urun text, satis %1);"
                                  "INSERT INTO urunler VALUES ('1', 'Ürün', %2);"
                                  "GRANT SELECT ON urunler TO kiosk;")
                       .arg(QLatin1String(type.postgresql), QLatin1String(type.value)),
                   QStringLiteral("fiyat_%1").arg(QLatin1String(name))))
            return false;
    // bos has been created above and stays without a table. The && ends the seeding at the first
    // run that fails.
    return s.run(QStringLiteral("CREATE TABLE urunler (barkod bigint, urun text, satis numeric(10,2));"
                                "INSERT INTO urunler VALUES (8690504000016, 'Sayı barkodlu', 3.5);"
                                "GRANT SELECT ON urunler TO kiosk;"),
                 QStringLiteral("sayibarkod")) &&
           s.run(QStringLiteral("CREATE TABLE urunler (barkod text, urun text); GRANT SELECT ON urunler TO kiosk;"),
                 QStringLiteral("eksik"));
}

// The whole script goes to the server in one run without a database, so every table is written
// with its database in front.
bool seedMariaDb(TestServer& s) {
    QString sql = QStringLiteral("CREATE USER kiosk@'127.0.0.1' IDENTIFIED BY 'Gizli;şifre''1';"
                                 "CREATE USER kiosk@localhost IDENTIFIED BY 'Gizli;şifre''1';"
                                 "CREATE DATABASE magaza CHARACTER SET utf8mb4; CREATE DATABASE sayibarkod;"
                                 "CREATE DATABASE bos; CREATE DATABASE eksik;"
                                 "CREATE TABLE magaza.stok (id INT AUTO_INCREMENT PRIMARY KEY, kod VARCHAR(32), "
                                 "ad VARCHAR(100), fiyat DECIMAL(12,2), INDEX stok_kod (kod)) CHARACTER SET utf8mb4;"
                                 "INSERT INTO magaza.stok (kod, ad, fiyat) VALUES ") +
                  productRows() +
                  QStringLiteral(";CREATE VIEW magaza.urunler (barkod, urun, satis) AS SELECT kod, ad, fiyat FROM "
                                 "magaza.stok;"
                                 "CREATE TABLE sayibarkod.urunler (barkod BIGINT, urun VARCHAR(100), satis "
                                 "DECIMAL(10,2)) CHARACTER SET utf8mb4;"
                                 "INSERT INTO sayibarkod.urunler VALUES (8690504000016, 'Sayı barkodlu', 3.5);"
                                 "CREATE TABLE eksik.urunler (barkod VARCHAR(32), urun VARCHAR(100));");
    // Eight grants, four databases for each of the two accounts. MariaDB refuses a SELECT grant on
    // a table that does not exist, and bos has none, so bos.urunler is turned into bos.* there.
    for (const char* host : {"'127.0.0.1'", "localhost"})
        for (const char* database : {"magaza", "sayibarkod", "eksik", "bos"})
            sql += QStringLiteral("GRANT SELECT ON %1.urunler TO kiosk@%2;")
                       .arg(QLatin1String(database), QLatin1String(host))
                       .replace(QStringLiteral("bos.urunler"), QStringLiteral("bos.*"));
    for (const auto& [name, type] : kPriceTypes) {
        // Leaves out money, which has a null here. Passing it on would leave the type out of the
        // CREATE TABLE.
        if (!type.mariadb)
            continue;
        const QString database = QStringLiteral("fiyat_%1").arg(QLatin1String(name));
        // arg() puts the database in at every %1. For "real" that is fiyat_real.urunler with satis
        // FLOAT and the value 0.5.
        sql += QStringLiteral("CREATE DATABASE %1; CREATE TABLE %1.urunler (barkod VARCHAR(32), urun VARCHAR(100), "
                              "satis %2) CHARACTER SET utf8mb4; INSERT INTO %1.urunler VALUES ('1', 'Ürün', %3);"
                              "GRANT SELECT ON %1.urunler TO kiosk@'127.0.0.1'; GRANT SELECT ON %1.urunler TO "
                              "kiosk@localhost;")
                   .arg(database, QLatin1String(type.mariadb), QLatin1String(type.value));
    }
    return s.run(sql);
}

// Firebird's number types, each as its own database fiyat_TYPE; the value stored in it.
const std::pair<const char*, std::pair<const char*, const char*>> kFirebirdPriceTypes[] = {
    {"numeric", {"NUMERIC(12,2)", "12000.50"}},       // stored as a 64-bit whole number
    {"numeric4", {"NUMERIC(4,2)", "12.34"}},          // as a 16-bit one
    {"decimal9", {"DECIMAL(9,3)", "-1.250"}},         // as a 32-bit one
    {"decimal18", {"DECIMAL(18,4)", "123456789.1234"}},
    {"double", {"DOUBLE PRECISION", "12000.5"}},
    {"float", {"FLOAT", "0.5"}},
    {"integer", {"INTEGER", "12000"}},
    {"bigint", {"BIGINT", "-7"}},
    {"smallint", {"SMALLINT", "12"}},
    {"varchar", {"VARCHAR(20)", "'12,5'"}},
};

// Text as the bytes a WIN1254 program stored in a column of character set NONE.
QString win1254Literal(const QString& text) {
    // Written as hex so that the server stores these very bytes and converts nothing. "ÇAY-ı"
    // becomes x'c741592dfd', where c7 is Ç and fd is ı in Windows-1254.
    return QStringLiteral("x'") + QString::fromLatin1(encodeText(text, platform::TextEncoding::Windows1254).toHex()) +
           QLatin1Char('\'');
}

// There is no CREATE DATABASE here: each database is only named as the second argument of run. The
// user comes first, in a run without a database.
bool seedFirebird(TestServer& s) {
    // Added to the end of a script, after the statement that creates urunler, since the grant
    // needs it to be there.
    const QString grant = QStringLiteral("GRANT SELECT ON urunler TO kiosk;");
    if (!s.run(QStringLiteral("CREATE OR ALTER USER kiosk PASSWORD 'Gizli;şifre''1';")))
        return false;
    // id has no default here, so the inserts below have to number the rows themselves.
    if (!s.run(QStringLiteral("CREATE TABLE stok (id INTEGER NOT NULL PRIMARY KEY, kod VARCHAR(32), ad VARCHAR(100), "
                              "fiyat NUMERIC(12,2)); CREATE INDEX stok_kod ON stok (kod);"
                              "CREATE VIEW urunler (barkod, urun, satis) AS SELECT kod, ad, fiyat FROM stok;") +
                   grant,
               QStringLiteral("magaza")))
        return false;
    // One INSERT a row: Firebird 3 takes no list of rows after VALUES.
    QString rows;
    // Raised before each use, so the ten shared rows get 1 to 10 and the row added after the loop
    // gets 11.
    int id = 0;
    // The second piece is "('DUP1', NULL, 9.00": the split has taken its closing bracket. Without
    // the opening one it becomes INSERT INTO stok VALUES (2, 'DUP1', NULL, 9.00);
    for (const QString& row : productRows().split(QStringLiteral("),"))) {
        QString values = row.trimmed();
        values.remove(0, 1);
        // Only the last row still has its bracket, as no comma follows it. Left in, it would close
        // the VALUES list twice.
        if (values.endsWith(QLatin1Char(')')))
            values.chop(1);
        // The values go in with the last arg(), so a percent sign in a name could not be taken for
        // a place to fill.
        rows += QStringLiteral("INSERT INTO stok VALUES (%1, %2);").arg(++id).arg(values);
    }
    // A barcode of Turkish letters, which the server turns from UTF8 into the column's WIN1254.
    rows += QStringLiteral("INSERT INTO stok VALUES (%1, 'ÇĞİŞÖÜ-ı', 'Türkçe barkod', 3.00);").arg(++id);
    if (!s.run(rows, QStringLiteral("magaza")))
        return false;
    // The same table and row as on the other servers, with Firebird's own types. numeric4, for
    // one, stores 12.34 in a NUMERIC(4,2).
    for (const auto& [name, type] : kFirebirdPriceTypes)
        if (!s.run(QStringLiteral("CREATE TABLE urunler (barkod VARCHAR(32), urun VARCHAR(100), satis %1);"
                                  "INSERT INTO urunler VALUES ('1', 'Ürün', %2);")
                           .arg(QLatin1String(type.first), QLatin1String(type.second)) +
                       grant,
                   QStringLiteral("fiyat_%1").arg(QLatin1String(name))))
            return false;
    // bos gets a SELECT on a system table only: the run names the database and leaves no urunler
    // in it.
    return s.run(QStringLiteral("CREATE TABLE urunler (barkod BIGINT, urun VARCHAR(100), satis NUMERIC(10,2));"
                                "INSERT INTO urunler VALUES (8690504000016, 'Sayı barkodlu', 3.5);") +
                     grant,
                 QStringLiteral("sayibarkod")) &&
           s.run(QStringLiteral("CREATE TABLE urunler (barkod VARCHAR(32), urun VARCHAR(100));") + grant,
                 QStringLiteral("eksik")) &&
           s.run(QStringLiteral("SELECT 1 FROM rdb$database;"), QStringLiteral("bos")) &&
           // An old database: text of character set NONE holding WIN1254 bytes.
           s.run(QStringLiteral("CREATE TABLE urunler (barkod VARCHAR(32) CHARACTER SET NONE, urun VARCHAR(100) "
                                "CHARACTER SET NONE, satis NUMERIC(10,2));"
                                "INSERT INTO urunler VALUES ('1', %1, 4.25);"
                                "INSERT INTO urunler VALUES (%2, 'Tea', 1.50);")
                         .arg(win1254Literal(QStringLiteral("Şeker ğüşiöçı ĞÜŞİÖÇ")),
                              win1254Literal(QStringLiteral("ÇAY-ı"))) +
                     grant,
                 QStringLiteral("eski"));
}

} // namespace

// The folder goes last, after the options. Only standard output is returned. A program that does
// not start and one still running after 60 seconds both give the same text with status -1, and
// QProcess kills a running one when it goes out of scope.
CheckRun runCheck(const QString& program, const QString& programFolder, const QStringList& arguments) {
    QProcess check;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // LC_ALL overrides LANG and the other LC_ settings the test run may have inherited. The rest
    // of the environment is passed on as it is.
    environment.insert(QStringLiteral("LANG"), QStringLiteral("tr_TR.UTF-8"));
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("tr_TR.UTF-8"));
    check.setProcessEnvironment(environment);
    check.start(program, arguments + QStringList{programFolder});
    if (!check.waitForFinished(60000))
        return {QStringLiteral("zolvek-check did not end"), -1};
    return {QString::fromUtf8(check.readAllStandardOutput()), check.exitCode()};
}

bool seedThreeTables(TestServer& s) {
    // Items, their barcodes (piece and box), and prices by price number and kind ('S' sale,
    // 'A' purchase), stored without tax; kdv is the item's tax rate in percent.
    const bool firebird = s.kind() == TestServer::Kind::Firebird;
    // Used by the Firebird case only. The other two create satis by statement and name it
    // themselves.
    const QString database = firebird ? QStringLiteral("satis") : QString();
    // One INSERT a row, which all three servers take. Item 1 has three prices, so a query that
    // forgets the price number or the kind finds more than one row. The barcode of item 2 is
    // A'?B;-- and holds a quote, a parameter mark, a statement end and a comment start, which must
    // all be read as plain text.
    const QStringList inserts{
        QStringLiteral("INSERT INTO stokkart VALUES (1, 'Çay 1 kg', 20)"),
        QStringLiteral("INSERT INTO stokkart VALUES (2, 'Tırnaklı barkod', 10)"),
        QStringLiteral("INSERT INTO barkodlar VALUES (1, '8690000000011')"),
        QStringLiteral("INSERT INTO barkodlar VALUES (1, '8690000000028')"),
        QStringLiteral("INSERT INTO barkodlar VALUES (2, 'A''?B;--')"),
        QStringLiteral("INSERT INTO fiyatlar VALUES (1, 1, 'S', 100.00)"),
        QStringLiteral("INSERT INTO fiyatlar VALUES (1, 2, 'S', 90.00)"),
        QStringLiteral("INSERT INTO fiyatlar VALUES (1, 1, 'A', 70.00)"),
        QStringLiteral("INSERT INTO fiyatlar VALUES (2, 1, 'S', 5.00)"),
    };
    const QString tables = QStringLiteral(
        "CREATE TABLE stokkart (id INTEGER NOT NULL PRIMARY KEY, ad VARCHAR(100), kdv INTEGER);"
        "CREATE TABLE barkodlar (stok_id INTEGER, barkod VARCHAR(32));"
        "CREATE INDEX barkodlar_barkod ON barkodlar (barkod);"
        "CREATE TABLE fiyatlar (stok_id INTEGER, fiyat_no INTEGER, tip CHAR(1), fiyat NUMERIC(12,2));");
    // join() puts a semicolon between the inserts only, so one more is needed before the grants
    // that follow.
    QString sql = tables + inserts.join(QLatin1Char(';')) + QLatin1Char(';');
    // The grants differ in form and in time. PostgreSQL takes the three tables in one statement
    // once they exist, MariaDB takes satis.* before there is any table, and Firebird gets a
    // statement for each table.
    switch (s.kind()) {
    case TestServer::Kind::PostgreSql:
        return s.run(QStringLiteral("CREATE DATABASE satis;")) &&
               s.run(sql + QStringLiteral("GRANT SELECT ON stokkart, barkodlar, fiyatlar TO kiosk;"),
                     QStringLiteral("satis"));
    case TestServer::Kind::MariaDb:
        return s.run(QStringLiteral("CREATE DATABASE satis CHARACTER SET utf8mb4;"
                                    "GRANT SELECT ON satis.* TO kiosk@'127.0.0.1';"
                                    "GRANT SELECT ON satis.* TO kiosk@localhost;")) &&
               s.run(sql, QStringLiteral("satis"));
    case TestServer::Kind::Firebird:
        return s.run(sql + QStringLiteral("GRANT SELECT ON stokkart TO kiosk; GRANT SELECT ON barkodlar TO kiosk;"
                                          "GRANT SELECT ON fiyatlar TO kiosk;"),
                     database);
    }
    // Reached only by a kind that has no case above.
    return false;
}

// Multiplying before dividing keeps the tax: 100.00 * (100 + 20) / 100 is 120.00, while (100 + 20)
// / 100 by itself is 1 in whole numbers on PostgreSQL and Firebird. The barcode is bound to the
// question mark. The columns are named urun and satis, as in the view urunler.
QString threeTableQuery() {
    return QStringLiteral("SELECT s.ad AS urun, f.fiyat * (100 + s.kdv) / 100 AS satis FROM barkodlar b "
                          "JOIN stokkart s ON s.id = b.stok_id "
                          "JOIN fiyatlar f ON f.stok_id = s.id AND f.fiyat_no = 1 AND f.tip = 'S' "
                          "WHERE b.barkod = ?");
}

// One text serves all servers, so a type name used in both tables has to store the same amount in
// each. More than two decimals are cut to two: 123456789.1234 shows as 123.456.789,12. at() throws
// for a type without an entry, so a forgotten one does not pass unseen.
QString fiyatShown(const QString& type) {
    static const std::map<QString, QString> shown{
        {"numeric", "12.000,50"}, {"double", "12.000,50"}, {"real", "0,50"},    {"integer", "12.000,00"},
        {"bigint", "-7,00"},      {"smallint", "12,00"},   {"money", "12.000,50"}, {"text", "12,50"},
        {"varchar", "12,50"},     {"numeric4", "12,34"},   {"decimal9", "-1,25"}, {"decimal18", "123.456.789,12"},
        {"float", "0,50"}};
    return shown.at(type);
}

QStringList firebirdFiyatTypes() {
    QStringList names;
    for (const auto& [name, type] : kFirebirdPriceTypes)
        names << QString::fromLatin1(name);
    return names;
}

// In the order of the tables: nine names for PostgreSQL, eight for MariaDB, which lacks money, and
// ten for Firebird.
QStringList fiyatTypes(TestServer::Kind kind) {
    if (kind == TestServer::Kind::Firebird)
        return firebirdFiyatTypes();
    QStringList names;
    for (const auto& [name, type] : kPriceTypes)
        if (kind == TestServer::Kind::PostgreSql || type.mariadb)
            names << QString::fromLatin1(name);
    return names;
}

// MariaDB leaves the switch and is seeded by the last line, so every path returns a value.
bool seedProducts(TestServer& server) {
    switch (server.kind()) {
    case TestServer::Kind::PostgreSql:
        return seedPostgreSql(server);
    case TestServer::Kind::Firebird:
        return seedFirebird(server);
    case TestServer::Kind::MariaDb:
        break;
    }
    return seedMariaDb(server);
}

namespace {

// A URL's options as the ODBC drivers spell them.
QString odbcOptions(const QString& options) {
    // The whole options text is the key. An empty text, or two options joined together, is not
    // found and goes through unchanged.
    static const std::map<QString, QString> spelling{
        {QStringLiteral("sslmode=require"), QStringLiteral("SSLmode=require")},
        {QStringLiteral("ssl-mode=REQUIRED"), QStringLiteral("FORCETLS=1")},
        {QStringLiteral("password=x"), QStringLiteral("PWD=x")},
    };
    const auto found = spelling.find(options);
    return found == spelling.end() ? options : found->second;
}

} // namespace

// The location carries the user but no password, which the tests write to the program folder
// separately.
QString kioskLocation(const TestServer& server, Route route, const QString& database, const QString& options,
                      const QString& host) {
    if (route == Route::Odbc)
        return server.odbcLocation(kKioskUser, database, odbcOptions(options), host);
    return server.url(kKioskUser, database, options, host);
}

QString kioskLocation(TestServer::Kind kind, int port, Route route, const QString& database) {
    if (route == Route::Odbc)
        return odbcLocation(kind, port, kKioskUser, database);
    return (kind == TestServer::Kind::PostgreSql ? QStringLiteral("postgresql://%1@127.0.0.1:%2/%3")
            : kind == TestServer::Kind::MariaDb  ? QStringLiteral("mysql://%1@127.0.0.1:%2/%3")
                                                 : QStringLiteral("firebird://%1@127.0.0.1:%2/%3"))
        .arg(kKioskUser)
        .arg(port)
        .arg(database);
}

// By URL the answer is yes for every kind. Whether the server itself is installed is not asked
// here.
bool routeAvailable(Route route, TestServer::Kind kind) {
    return route == Route::Url || odbcDriverInstalled(kind);
}

} // namespace zolvek::testsupport
