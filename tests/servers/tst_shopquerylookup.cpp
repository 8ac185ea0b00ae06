// The shop's own query (sorgu=) against real PostgreSQL, MariaDB and Firebird servers: the
// window shows what the query's first row says, the barcode is only ever a bound value, and a
// query that is not one reading SELECT with one '?' and the columns urun and satis is refused.
// For an Access file sorgu= is refused as well. Built twice, as the server look-up is: by URL, and
// as tst_odbcshopquerylookup through the servers' ODBC drivers (Firebird has none in Debian).

#include "lookup.h"
#include "serverfixture.h"
#include "tempprogramfolder.h"

#include <QTest>
#include <map>
#include <memory>

using zolvek::lookup::runLookup;
using zolvek::lookup::Stage;
using zolvek::testsupport::CaptionView;
using zolvek::testsupport::TempProgramFolder;
using zolvek::testsupport::TestServer;
using Kind = zolvek::testsupport::TestServer::Kind;
using zolvek::testsupport::kRoute;

// Needed for the Stage, DbError and Kind columns of the data functions, which travel through
// QVariant.
Q_DECLARE_METATYPE(zolvek::lookup::Stage)
Q_DECLARE_METATYPE(platform::DbError)
Q_DECLARE_METATYPE(TestServer::Kind)

namespace {

// The last branch takes whatever is not PostgreSQL or MariaDB, so a further kind would need a
// branch of its own.
const char* tagOf(Kind kind) {
    return kind == Kind::PostgreSql ? "postgresql" : kind == Kind::MariaDb ? "mariadb" : "firebird";
}

// QEL.dll with ip= and sorgu=, as an installer writes it.
QByteArray settingsWith(const QString& location, const QString& query) {
    // The sorgu= line is written even for an empty query, as "sorgu=" with nothing after it.
    // queryAddedAndRemoved() relies on that meaning the same as no query at all. UTF-8 keeps
    // Turkish letters in names and queries intact.
    return "[ayar]\r\nip=" + location.toUtf8() + "\r\nsorgu=" + query.toUtf8() + "\r\n";
}

} // namespace

// The servers are started once and shared by all slots, which run in the order declared here. The
// restart test brings its server up again before it ends.
class ShopQueryLookupTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void lookup_data();
    void lookup();
    void changedQueryTakesEffect_data();
    void changedQueryTakesEffect();
    void queryAddedAndRemoved_data();
    void queryAddedAndRemoved();
    void serverRestartedBetweenScans_data();
    void serverRestartedBetweenScans();
    void refusedForAnAccessFile();

private:
    // Returns the captions and hands the report back through the reference, so a test can read
    // .price straight from the call.
    CaptionView scan(const QString& location, const QString& query, const QString& barcode,
                     zolvek::lookup::LookupReport& report,
                     const QString& password = zolvek::testsupport::kKioskPassword);

    // An entry exists for a server that is installed, reachable by this build's route and seeded.
    // Tests use find() and skip when there is none.
    std::map<Kind, std::unique_ptr<TestServer>> servers_;
};

// A failure in here keeps the other slots from running, so a server or driver that is not
// installed is passed over with a warning instead.
void ShopQueryLookupTest::initTestCase() {
    QLocale::setDefault(QLocale(QLocale::Turkish, QLocale::Turkey));
    for (const Kind kind : {Kind::PostgreSql, Kind::MariaDb, Kind::Firebird}) {
        // One warning covers both reasons. In the ODBC build Firebird always lands here, having no
        // driver, and its rows are then skipped.
        if (!TestServer::installed(kind) || !zolvek::testsupport::routeAvailable(kRoute, kind)) {
            qWarning("%s or its ODBC driver is not installed: its cases are skipped", tagOf(kind));
            continue;
        }
        auto s = std::make_unique<TestServer>(kind);
        QVERIFY2(s->start(), qPrintable(s->errorString()));
        QVERIFY2(zolvek::testsupport::seedProducts(*s), qPrintable(s->errorString()));
        QVERIFY2(zolvek::testsupport::seedThreeTables(*s), qPrintable(s->errorString()));
        // Stored last, so that no test meets a server with half its tables.
        servers_[kind] = std::move(s);
    }
}

CaptionView ShopQueryLookupTest::scan(const QString& location, const QString& query, const QString& barcode,
                                      zolvek::lookup::LookupReport& report, const QString& password) {
    CaptionView view(barcode);
    TempProgramFolder folder;
    // This function returns a value, so QVERIFY, which returns nothing, cannot be used. A scan
    // without its settings would be meaningless, hence the end of the run.
    if (!folder.writeSettingsText(settingsWith(location, query)) || !folder.writePasswordSetting(password))
        qFatal("cannot write the program folder: %s", qPrintable(folder.errorString()));
    report = runLookup(view, folder.path());
    return view;
}

// Builds the same cases for each server. Rows that succeed leave stage and error at None, and so
// do barcodes that are not found; the refused ones expect an empty name and "0,00".
void ShopQueryLookupTest::lookup_data() {
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QString>("database");
    QTest::addColumn<QString>("query");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("barcode");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("price");
    QTest::addColumn<Stage>("stage");
    QTest::addColumn<platform::DbError>("error");

    using platform::DbError;
    const QString pw = zolvek::testsupport::kKioskPassword;
    const QString notFound = QString::fromUtf16(zolvek::lookup::notFoundName);
    const QString three = zolvek::testsupport::threeTableQuery();
    const QString satis = QStringLiteral("satis");
    const QString shop = QStringLiteral("magaza");
    // The plainest query that is accepted: one SELECT, one ? and both columns. Several rows below
    // vary it by a single thing, so that their refusal has a single cause.
    const QString stok = QStringLiteral("SELECT urun, satis FROM urunler WHERE barkod = ?");
    for (const Kind kind : {Kind::PostgreSql, Kind::MariaDb, Kind::Firebird}) {
        // A null password means the right one. The row name is prefixed with the server's tag, as
        // in "mariadb: two ?".
        auto row = [&](const char* what, const QString& database, const QString& query,
                       const QString& barcode, const QString& name, const QString& price,
                       Stage stage = Stage::None, DbError error = DbError::None,
                       const QString& password = QString()) {
            QTest::addRow("%s: %s", tagOf(kind), what)
                << kind << database << query << (password.isNull() ? pw : password) << barcode << name
                << price << stage << error;
        };
        row("three tables: the piece's barcode, price number 1 with tax", satis, three,
            QStringLiteral("8690000000011"), QStringLiteral("Çay 1 kg"), QStringLiteral("120,00"));
        // The second barcode leads to the same product and price as the first, so the answer comes
        // through the join and not from a column beside the barcode.
        row("three tables: the box's barcode, the same price", satis, three, QStringLiteral("8690000000028"),
            QStringLiteral("Çay 1 kg"), QStringLiteral("120,00"));
        row("three tables: not found", satis, three, QStringLiteral("8690000000035"), notFound,
            QStringLiteral("0,00"));
        // The ? inside the value must not be taken for a second placeholder, nor the quote,
        // semicolon or dashes for SQL. Finding exactly this product proves that the text arrived
        // unchanged.
        row("a barcode holding ' ? ; and -- is only a value", satis, three, QStringLiteral("A'?B;--"),
            QStringLiteral("Tırnaklı barkod"), QStringLiteral("5,50"));
        row("an injection attempt is only a value", satis, three, QStringLiteral("' OR '1'='1"), notFound,
            QStringLiteral("0,00"));
        // A single semicolon at the end is allowed, unlike one followed by more text, see "a
        // second statement". The CASE sorts rows without a name to the end and urun orders the
        // rest, so the first row is the one named "A kaydı".
        row("trailing ; and the query's own order picks among duplicates", shop,
            QStringLiteral("SELECT urun, satis FROM urunler WHERE barkod = ? "
                           "ORDER BY CASE WHEN urun IS NULL THEN 1 ELSE 0 END, urun;"),
            QStringLiteral("DUP1"), QStringLiteral("A kaydı"), QStringLiteral("1,25"));
        // The columns are found whatever their letter case, which also matters because Firebird
        // gives unquoted names in capitals.
        row("column names in capitals", shop,
            QStringLiteral("SELECT urun AS URUN, satis AS Satis FROM urunler WHERE barkod = ?"),
            QStringLiteral("EKSI"), QStringLiteral("Eksi fiyat"), QStringLiteral("-12,34"));
        row("found, Turkish name", shop, stok, QStringLiteral("8690504000016"),
            QStringLiteral("Çay Şekerli ğüşiöçı ĞÜŞİÖÇ"), QStringLiteral("12.000,50"));
        // The query runs and finds the product, but its name comes back as ad. Without a column
        // called urun the window has nothing to show, so the query is refused instead of guessing
        // by position.
        row("without urun", shop, QStringLiteral("SELECT urun AS ad, satis FROM urunler WHERE barkod = ?"),
            QStringLiteral("EKSI"), QString(), QStringLiteral("0,00"), Stage::TableOrColumn,
            DbError::QueryRefused);
        row("without satis", shop,
            QStringLiteral("SELECT urun, satis AS fiyat FROM urunler WHERE barkod = ?"),
            QStringLiteral("EKSI"), QString(), QStringLiteral("0,00"), Stage::TableOrColumn,
            DbError::QueryRefused);
        row("two ?", shop, QStringLiteral("SELECT urun, satis FROM urunler WHERE barkod = ? OR urun = ?"),
            QStringLiteral("EKSI"), QString(), QStringLiteral("0,00"), Stage::TableOrColumn,
            DbError::QueryRefused);
        // Without a placeholder the barcode would play no part, and every scan would show the same
        // first row.
        row("no ?", shop, QStringLiteral("SELECT urun, satis FROM urunler"), QStringLiteral("EKSI"),
            QString(), QStringLiteral("0,00"), Stage::TableOrColumn, DbError::QueryRefused);
        // The first part is acceptable on its own, so the refusal comes from what follows the
        // semicolon. queryAddedAndRemoved() later reads the same table and would notice if the
        // DELETE had run.
        row("a second statement", shop, stok + QStringLiteral("; DELETE FROM urunler"),
            QStringLiteral("EKSI"), QString(), QStringLiteral("0,00"), Stage::TableOrColumn,
            DbError::QueryRefused);
        // The 4100 letters alone take the query past 4100 characters. A text cut off on reading
        // could still be a valid query with another meaning, so the length itself is a reason to
        // refuse.
        row("a query too long to be sure it was read whole", satis,
            three + QStringLiteral(" AND f.tip <> '") + QString(4100, QLatin1Char('x')) + QStringLiteral("'"),
            QStringLiteral("8690000000011"), QString(), QStringLiteral("0,00"), Stage::TableOrColumn,
            DbError::QueryRefused);
        // The form of the query is right and the server finds the fault. The error therefore names
        // the missing table, or in the next row the missing column, and is not QueryRefused.
        row("missing table", shop, QStringLiteral("SELECT urun, satis FROM yok WHERE barkod = ?"),
            QStringLiteral("EKSI"), QString(), QStringLiteral("0,00"), Stage::TableOrColumn,
            DbError::NoSuchTable);
        row("missing column", shop, QStringLiteral("SELECT urun, satis FROM urunler WHERE yok = ?"),
            QStringLiteral("EKSI"), QString(), QStringLiteral("0,00"), Stage::TableOrColumn,
            DbError::NoSuchColumn);
        // (money is left out: its text follows the server's lc_monetary, and the query casts it,
        // satis::numeric, as zolvek-check says.)
        for (const QString& type : zolvek::testsupport::fiyatTypes(kind))
            if (type != QLatin1String("money"))
                row(qPrintable(QStringLiteral("satis of type ") + type), QStringLiteral("fiyat_") + type,
                    stok, QStringLiteral("1"), QStringLiteral("Ürün"), zolvek::testsupport::fiyatShown(type));
        // The query is a good one, so the failure has to be reported at the password stage and not
        // blamed on sorgu=.
        row("wrong password", satis, three, QStringLiteral("8690000000011"), QString(),
            QStringLiteral("0,00"), Stage::Password, DbError::WrongPassword, QStringLiteral("yanlış"));
    }
}

// One scan per row, with the captions compared before the report.
void ShopQueryLookupTest::lookup() {
    QFETCH(Kind, kind);
    QFETCH(QString, database);
    QFETCH(QString, query);
    QFETCH(QString, password);
    QFETCH(QString, barcode);
    QFETCH(QString, name);
    QFETCH(QString, price);
    QFETCH(Stage, stage);
    QFETCH(platform::DbError, error);
    const auto found = servers_.find(kind);
    if (found == servers_.end())
        QSKIP("server not installed");
    zolvek::lookup::LookupReport report;
    const CaptionView view =
        scan(zolvek::testsupport::kioskLocation(*found->second, kRoute, database), query, barcode, report, password);
    QCOMPARE(view.name, name);
    QCOMPARE(view.price, price);
    // The barcode box is cleared in every case, refused queries included.
    QCOMPARE(view.box, QString());
    QCOMPARE(report.stage, stage);
    QCOMPARE(report.error, error);
}

// One row per server. The two data functions further down call this one, so a change to its
// columns reaches their tests as well.
void ShopQueryLookupTest::changedQueryTakesEffect_data() {
    QTest::addColumn<Kind>("kind");
    for (const Kind kind : {Kind::PostgreSql, Kind::MariaDb, Kind::Firebird})
        QTest::newRow(tagOf(kind)) << kind;
}

void ShopQueryLookupTest::changedQueryTakesEffect() {
    // The kept connection holds the statement prepared for the last sorgu=: a new one is read
    // afresh at the next scan, as ip= is.
    QFETCH(Kind, kind);
    const auto found = servers_.find(kind);
    if (found == servers_.end())
        QSKIP("server not installed");
    const QString url = zolvek::testsupport::kioskLocation(*found->second, kRoute, QStringLiteral("satis"));
    // Same query but for the price number. Should the fixture's text no longer contain "f.fiyat_no
    // = 1", nothing would be replaced and the next scan would show "120,00" again, failing the
    // comparison with "108,00".
    const QString second = QString(zolvek::testsupport::threeTableQuery())
                               .replace(QStringLiteral("f.fiyat_no = 1"), QStringLiteral("f.fiyat_no = 2"));
    zolvek::lookup::LookupReport report;
    QCOMPARE(scan(url, zolvek::testsupport::threeTableQuery(), QStringLiteral("8690000000011"), report).price,
             QStringLiteral("120,00"));
    QCOMPARE(scan(url, second, QStringLiteral("8690000000011"), report).price, QStringLiteral("108,00"));
    // Back to the first query: its statement has been replaced in between and has to be prepared
    // again, not mixed up with the second one.
    QCOMPARE(scan(url, zolvek::testsupport::threeTableQuery(), QStringLiteral("8690000000011"), report).price,
             QStringLiteral("120,00"));
}

void ShopQueryLookupTest::queryAddedAndRemoved_data() {
    changedQueryTakesEffect_data();
}

// Switches between the built-in look-up and the shop's query without a restart of the program, in
// both directions.
void ShopQueryLookupTest::queryAddedAndRemoved() {
    // On one kept connection: urunler, then sorgu=, then urunler again.
    QFETCH(Kind, kind);
    const auto found = servers_.find(kind);
    if (found == servers_.end())
        QSKIP("server not installed");
    const QString url = zolvek::testsupport::kioskLocation(*found->second, kRoute, QStringLiteral("magaza"));
    // Doubling the price makes the two paths tell themselves apart: -12.34 from the table, -24.68
    // through the query, for the same barcode.
    const QString query = QStringLiteral("SELECT urun, satis * 2 AS satis FROM urunler WHERE barkod = ?");
    zolvek::lookup::LookupReport report;
    // A null sorgu ends up as an empty value in the settings, which selects the built-in look-up
    // on urunler. The third step shows that the query does not linger once it is removed.
    for (const auto& [sorgu, price] :
         {std::pair{QString(), "-12,34"}, {query, "-24,68"}, {QString(), "-12,34"}}) {
        QCOMPARE(scan(url, sorgu, QStringLiteral("EKSI"), report).price, QString::fromLatin1(price));
        QCOMPARE(report.stage, Stage::None);
    }
}

void ShopQueryLookupTest::serverRestartedBetweenScans_data() {
    changedQueryTakesEffect_data();
}

void ShopQueryLookupTest::serverRestartedBetweenScans() {
    // The statement prepared on the kept connection went with it; the scan after the restart
    // prepares it afresh on a new one.
    QFETCH(Kind, kind);
    const auto found = servers_.find(kind);
    if (found == servers_.end())
        QSKIP("server not installed");
    // The address is taken before the restart and used after it, so the server must return on the
    // same port.
    TestServer& s = *found->second;
    const QString url = zolvek::testsupport::kioskLocation(s, kRoute, QStringLiteral("satis"));
    zolvek::lookup::LookupReport report;
    QCOMPARE(scan(url, zolvek::testsupport::threeTableQuery(), QStringLiteral("8690000000011"), report).price,
             QStringLiteral("120,00"));
    QVERIFY(s.stop());
    QVERIFY2(s.start(), qPrintable(s.errorString()));
    // Asks for the other barcode of the product, so the statement has to be run anew with a new
    // value. Name and price must still come out the same.
    const CaptionView after =
        scan(url, zolvek::testsupport::threeTableQuery(), QStringLiteral("8690000000028"), report);
    QCOMPARE(report.stage, Stage::None);
    QCOMPARE(after.name, QStringLiteral("Çay 1 kg"));
    QCOMPARE(after.price, QStringLiteral("120,00"));
}

// Settings naming a file and a query at once are refused, and no product is shown although barcode
// 1 is in the file. Otherwise an installer could believe the query was in use.
void ShopQueryLookupTest::refusedForAnAccessFile() {
    TempProgramFolder folder;
    const QString database = folder.writeDatabase(QStringLiteral("barkod;urun;satis\n1;Ürün;2.5\n"), {});
    QVERIFY2(!database.isEmpty(), qPrintable(folder.errorString()));
    QVERIFY(folder.writeSettingsText(
        settingsWith(database, QStringLiteral("SELECT urun, satis FROM urunler WHERE barkod = ?"))));
    CaptionView view(QStringLiteral("1"));
    const zolvek::lookup::LookupReport report = runLookup(view, folder.path());
    QCOMPARE(view.name, QString());
    QCOMPARE(view.price, QStringLiteral("0,00"));
    QCOMPARE(report.stage, Stage::TableOrColumn);
    // A different error from QueryRefused, since the query itself is well formed; it is the kind
    // of database that does not take one.
    QCOMPARE(report.error, platform::DbError::QueryNotForFiles);
    // Without sorgu= the same file answers.
    QVERIFY(folder.writeSettings(database));
    CaptionView again(QStringLiteral("1"));
    QCOMPARE(runLookup(again, folder.path()).stage, Stage::None);
    // The 2.5 stored in the file is shown with a decimal comma and two places.
    QCOMPARE(again.price, QStringLiteral("2,50"));
}

// Starts a QCoreApplication and no graphical one. The moc output follows at the end because the
// test class is declared in this source file.
QTEST_GUILESS_MAIN(ShopQueryLookupTest)
#include "tst_shopquerylookup.moc"
