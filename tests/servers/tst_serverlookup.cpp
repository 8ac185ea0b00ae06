// The window's look-up against real PostgreSQL, MariaDB and Firebird servers started for this run: what
// it shows for each kind of row and each failure, and that a server which stops answering
// costs a scan no more than its bound while the next scan after it is back answers again.
//
// Built twice from this file: tst_serverlookup reaches each server through its own client
// library (postgresql://, mysql://), tst_odbclookup through the unixODBC driver manager and the
// server's ODBC driver from Debian (odbc:Driver={PostgreSQL Unicode};..., {MariaDB Unicode}), so
// that an ODBC source answers every case as the native one does.

#include "lookup.h"
#include "serverfixture.h"
#include "tempprogramfolder.h"

#include <QElapsedTimer>
#include <clocale>
#include <QFileInfo>
#include <QTest>
#include <map>
#include <memory>

using zolvek::lookup::runLookup;
using zolvek::lookup::Stage;
using zolvek::testsupport::CaptionView;
using zolvek::testsupport::SilentListener;
using zolvek::testsupport::TempProgramFolder;
using zolvek::testsupport::TestServer;
using Kind = zolvek::testsupport::TestServer::Kind;

// QTest::addColumn and QFETCH carry these types inside a QVariant, so each has to be known to the
// meta-type system. The macro specialises a global template, which is why it stands outside every
// namespace and ahead of the data functions.
Q_DECLARE_METATYPE(zolvek::lookup::Stage)
Q_DECLARE_METATYPE(platform::DbError)
Q_DECLARE_METATYPE(TestServer::Kind)

namespace {

// The window gives up after 5 s; what a scan may take beyond that on a busy machine.
constexpr qint64 kBoundMs = 5000 + 1500;

using zolvek::testsupport::kRoute;
using zolvek::testsupport::Route;
// Fixed when the program is built. It makes the tests for TLS and for the legacy Firebird server
// skip themselves and has initTestCase() set the C locale; the other tests choose their address
// through location() or routeAvailable() instead.
constexpr bool kThroughOdbc = kRoute == Route::Odbc;

// ip= for the kiosk user on database, by this build's route.
QString location(const TestServer& server, const QString& database, const QString& options = QString(),
                 const QString& host = QStringLiteral("127.0.0.1")) {
    return zolvek::testsupport::kioskLocation(server, kRoute, database, options, host);
}

// The order of this array is the order in which servers are started and in which the rows of each
// kind run.
const Kind kKinds[] = {Kind::PostgreSql, Kind::MariaDb, Kind::Firebird};

// The tag opens the row names, so one server's cases can be picked on the command line. Any kind
// other than the first two gets the Firebird tag, so a new kind needs a branch here and in kKinds.
const char* tagOf(Kind kind) {
    return kind == Kind::PostgreSql ? "postgresql" : kind == Kind::MariaDb ? "mariadb" : "firebird";
}

// What one look-up left behind: the window's captions after it, its report and how long it took.
// scan() fills it by position, so the order of the members matters.
struct Scan {
    CaptionView view;
    zolvek::lookup::LookupReport report;
    // Time spent in runLookup() alone; writing the settings folder is not counted.
    qint64 ms = 0;
};

// A failed scan as the window shows it (empty name, "0,00", the box cleared), within its bound.
void expectBoundedFailure(const Scan& result, platform::DbError error) {
    // A failing QCOMPARE returns from this helper, not from the test that called it. A caller with
    // more steps to do must therefore ask QTest::currentTestFailed() afterwards, as
    // serverStoppedAndStartedAgain() and serverPaused() do.
    QCOMPARE(result.view.name, QString());
    QCOMPARE(result.view.price, QStringLiteral("0,00"));
    QCOMPARE(result.view.box, QString());
    // The server being away counts as a failure to open the database even when an earlier scan had
    // already connected.
    QCOMPARE(result.report.stage, Stage::DatabaseOpen);
    // DbError::None switches this comparison off, for a caller that cares about the captions and
    // the time but not about which error was reported.
    if (error != platform::DbError::None)
        QCOMPARE(result.report.error, error);
    // The bound is exclusive: 6499 ms passes and 6500 ms fails. The measured time is the failure
    // message, so a slow machine can be told from a look-up that hangs.
    QVERIFY2(result.ms < kBoundMs, qPrintable(QString::number(result.ms)));
}

} // namespace

// Qt Test runs the private slots in the order they are declared, with each _data slot supplying
// the rows of the slot named like it. The servers are shared by the tests, so a test that stops,
// pauses or reconfigures one has to leave it usable for the next.
class ServerLookupTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void lookup_data();
    void lookup();
    void serverStoppedAndStartedAgain_data();
    void serverStoppedAndStartedAgain();
    void serverRestartedBetweenScans_data();
    void serverRestartedBetweenScans();
    void serverPaused_data();
    void serverPaused();
    void serverThatNeverAnswers_data();
    void serverThatNeverAnswers();
    void newPasswordTakesEffect_data();
    void newPasswordTakesEffect();
    void passwordChangedOnTheServer_data();
    void passwordChangedOnTheServer();
    void tls_data();
    void tls();
    void firebirdLegacyServer();

private:
    // Gives a running server of that kind, or null when initTestCase() left it out. Tests turn
    // null into a skip.
    TestServer* server(Kind kind);
    void addKinds();
    Scan scan(const QString& url, const QString& barcode, const QString& password = zolvek::testsupport::kKioskPassword);

    // Holds servers that were started and seeded. A missing key means the server or its driver is
    // not installed, so look up with find() and not operator[], which would add an empty pointer.
    std::map<Kind, std::unique_ptr<TestServer>> servers_;
    // Kept apart from servers_ because the look-up row "TLS required, not offered" needs servers
    // without TLS. tls() fills it on first use of a kind, so the first such row also pays for the
    // start and the seeding.
    std::map<Kind, std::unique_ptr<TestServer>> tlsServers_;
};

// Runs once before the other slots, and if it fails Qt Test runs none of them. A server that is
// not installed is therefore a warning and a skip, while one that is installed but does not start
// or take its data is a failure.
void ServerLookupTest::initTestCase() {
    // The default QLocale holds for the whole process and is set before the first scan. The
    // expected prices are written the Turkish way: 12000.5 is "12.000,50".
    QLocale::setDefault(QLocale(QLocale::Turkish, QLocale::Turkey));
    // The kiosk runs under tr_TR.UTF-8, whose letter case (i, İ) the ODBC driver manager meets.
    if (kThroughOdbc && !std::setlocale(LC_ALL, "tr_TR.UTF-8"))
        qWarning("no tr_TR.UTF-8 locale: the look-up runs under the C library's default");
    for (const Kind kind : kKinds) {
        if (!TestServer::installed(kind)) {
            qWarning("%s is not installed: its cases are skipped", tagOf(kind));
            continue;
        }
        // Checked apart from the server itself, so that the warning names what has to be
        // installed.
        if (!zolvek::testsupport::routeAvailable(kRoute, kind)) {
            qWarning("the ODBC driver for %s is not installed: its cases are skipped", tagOf(kind));
            continue;
        }
        // Starting comes before seeding, and the server enters the map after both have succeeded.
        // A test that finds a key can thus rely on the data being there.
        auto s = std::make_unique<TestServer>(kind);
        QVERIFY2(s->start(), qPrintable(s->errorString()));
        QVERIFY2(zolvek::testsupport::seedProducts(*s), qPrintable(s->errorString()));
        servers_[kind] = std::move(s);
    }
}

// Brings a server back before handing it out. A test that failed halfway may have left it stopped,
// and without this every later test on that server would fail for the earlier one's reason.
TestServer* ServerLookupTest::server(Kind kind) {
    const auto found = servers_.find(kind);
    if (found == servers_.end())
        return nullptr;
    if (!found->second->running()) {
        // Resumed before it is started, so that a process left paused is let run again first.
        found->second->resume();
        found->second->start();
    }
    // The map keeps ownership; the pointer stays good while the test object lives, since nothing
    // erases an entry.
    return found->second.get();
}

// Adds a row for each kind whether or not it is installed. The decision to skip falls in the test
// itself, so the skipped case still shows up in the results.
void ServerLookupTest::addKinds() {
    QTest::addColumn<Kind>("kind");
    for (const Kind kind : kKinds)
        QTest::newRow(tagOf(kind)) << kind;
}

// One scan as the window makes it. Each call writes its settings and password into a temporary
// folder of its own, so nothing in the folder carries over from the scan before. What the tests
// say of a kept connection concerns state in this process.
Scan ServerLookupTest::scan(const QString& url, const QString& barcode, const QString& password) {
    Scan result{CaptionView(barcode), {}, 0};
    TempProgramFolder folder;
    // QVERIFY cannot be used here, because it expands to a plain return and this function has a
    // value to give back. Without its settings a scan proves nothing, so the run is ended.
    if (!folder.writeSettings(url) || !folder.writePasswordSetting(password))
        qFatal("cannot write the program folder: %s", qPrintable(folder.errorString()));
    // Started after the folder is written, so that a slow disk does not count against the bound.
    QElapsedTimer clock;
    clock.start();
    result.report = runLookup(result.view, folder.path());
    result.ms = clock.elapsed();
    return result;
}

// Builds the table of cases once per kind. The last two columns default to None: a barcode that is
// not found is an ordinary answer, not a failure, so those rows keep the defaults as well.
void ServerLookupTest::lookup_data() {
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QString>("database");
    QTest::addColumn<QString>("options");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("barcode");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("price");
    QTest::addColumn<Stage>("stage");
    QTest::addColumn<platform::DbError>("error");

    const QString pw = zolvek::testsupport::kKioskPassword;
    const QString notFound = QString::fromUtf16(zolvek::lookup::notFoundName);
    using platform::DbError;
    for (const Kind kind : kKinds) {
        // A null password stands for the kiosk user's right one, while an empty but non-null
        // string is passed on as it is. The test is therefore isNull() and not isEmpty(), which
        // would replace the empty password of the row "no QEL.key password" by the right one.
        auto row = [&](const char* what, const QString& database, const QString& barcode, const QString& name,
                       const QString& price, Stage stage = Stage::None, DbError error = DbError::None,
                       const QString& options = QString(), const QString& password = QString()) {
            // addRow() formats the name and keeps its own copy, so the temporary text that the
            // price type rows pass through qPrintable() may go away after the call.
            QTest::addRow("%s: %s", tagOf(kind), what)
                << kind << database << options << (password.isNull() ? pw : password) << barcode << name << price
                << stage << error;
        };
        const QString shop = QStringLiteral("magaza");
        row("found, Turkish name", shop, QStringLiteral("8690504000016"), QStringLiteral("Çay Şekerli ğüşiöçı ĞÜŞİÖÇ"),
            QStringLiteral("12.000,50"));
        // The two spaces on either side must not keep the row from being found: the answer is the
        // same as for the bare barcode above.
        row("spaces around the barcode", shop, QStringLiteral("  8690504000016  "),
            QStringLiteral("Çay Şekerli ğüşiöçı ĞÜŞİÖÇ"), QStringLiteral("12.000,50"));
        row("not found", shop, QStringLiteral("123"), notFound, QStringLiteral("0,00"));
        // A barcode that is blank throughout gives the not-found caption, with no error reported.
        row("spaces only", shop, QStringLiteral("   "), notFound, QStringLiteral("0,00"));
        row("duplicates: the row with a name, first by name", shop, QStringLiteral("DUP1"), QStringLiteral("A kaydı"),
            QStringLiteral("1,25"));
        // A row without a price still shows its name, and the price falls back to "0,00".
        row("null price", shop, QStringLiteral("NULLSATIS"), QStringLiteral("Fiyatsız ürün"), QStringLiteral("0,00"));
        // The name stays empty here instead of turning into the not-found caption, which is how a
        // row with a null name differs from no row at all.
        row("null name", shop, QStringLiteral("NULLURUN"), QString(), QStringLiteral("4,75"));
        row("quote in the barcode", shop, QStringLiteral("O'REILLY"), QStringLiteral("Tek tırnaklı barkod"),
            QStringLiteral("7,50"));
        row("negative price", shop, QStringLiteral("EKSI"), QStringLiteral("Eksi fiyat"), QStringLiteral("-12,34"));
        // The part before the NUL is the barcode of a product that exists. Were the text cut at
        // the NUL, as a C string would be, that product would be shown; the not-found caption
        // proves that the whole text was compared.
        row("NUL inside the barcode is part of it", shop, QStringLiteral("8690504000016") + QChar(u'\0') +
            QStringLiteral("x"), notFound, QStringLiteral("0,00"));
        // Equality folds letter case at most (MariaDB), never accents: Ç1 is not C1's barcode.
        row("accent is not folded", shop, QStringLiteral("Ç1"), notFound, QStringLiteral("0,00"));
        // The reverse of the row above. The table has a barcode Ç3, which the row with ç3 finds on
        // MariaDB, and a plain C3 must not reach it.
        row("accent is not added", shop, QStringLiteral("C3"), notFound, QStringLiteral("0,00"));
        // PostgreSQL and Firebird compare with letter case by default; MariaDB's collations fold it.
        const bool caseSensitive = kind != Kind::MariaDb;
        // On MariaDB c1 finds the product C1 at "1,00"; on PostgreSQL and Firebird the same scan
        // finds nothing and shows "0,00".
        row("other letter case", shop, QStringLiteral("c1"), caseSensitive ? notFound : QStringLiteral("Düz C"),
            caseSensitive ? QStringLiteral("0,00") : QStringLiteral("1,00"));
        row("other letter case with an accent", shop, QStringLiteral("ç3"),
            caseSensitive ? notFound : QStringLiteral("Çentikli Ç"),
            caseSensitive ? QStringLiteral("0,00") : QStringLiteral("3,00"));
        // Pasted into the text of a statement, this would make the condition true for every row
        // and show some product. The not-found caption shows that it was compared as a value.
        row("injection attempt is a barcode", shop, QStringLiteral("' OR '1'='1"), notFound, QStringLiteral("0,00"));

        // Each column type has a database of its own, named after it: type money is looked for in
        // fiyat_money. All hold the product under barcode 1, and the fixture says how the price of
        // that type reads in the window.
        for (const QString& type : zolvek::testsupport::fiyatTypes(kind))
            row(qPrintable(QStringLiteral("satis of type ") + type), QStringLiteral("fiyat_") + type,
                QStringLiteral("1"), QStringLiteral("Ürün"), zolvek::testsupport::fiyatShown(type));

        const QString numbers = QStringLiteral("sayibarkod");
        row("number barkod", numbers, QStringLiteral("8690504000016"), QStringLiteral("Sayı barkodlu"),
            QStringLiteral("3,50"));
        // As a number 08690504000016 equals 8690504000016, so the leading zero does not keep the
        // product from being found, as it would in a text column.
        row("number barkod, leading zero", numbers, QStringLiteral("08690504000016"), QStringLiteral("Sayı barkodlu"),
            QStringLiteral("3,50"));
        // Thirty digits are more than the column can hold. No product can have such a number, so
        // this has to end as not found and not as a conversion or overflow error.
        row("number barkod, digits beyond its type", numbers, QStringLiteral("123456789012345678901234567890"), notFound,
            QStringLiteral("0,00"));
        // Letters cannot be turned into the column's number type. Unlike the row above, this is
        // reported as a failure, with an empty name in place of the not-found caption.
        row("number barkod, a barcode with letters fails", numbers, QStringLiteral("86905A"), QString(),
            QStringLiteral("0,00"), Stage::DatabaseOpen, DbError::Io);

        row("wrong password", shop, QStringLiteral("8690504000016"), QString(), QStringLiteral("0,00"), Stage::Password,
            DbError::WrongPassword, QString(), QStringLiteral("yanlış"));
        // The empty literal is not null, so the lambda passes an empty password on and does not
        // put the right one in its place.
        row("no QEL.key password", shop, QStringLiteral("8690504000016"), QString(), QStringLiteral("0,00"),
            Stage::Password, DbError::WrongPassword, QString(), QStringLiteral(""));
        // Login and database are in order in this row and the next. The expected stage moves on to
        // TableOrColumn, with the error telling a missing table from a missing column.
        row("no table urunler", QStringLiteral("bos"), QStringLiteral("1"), QString(), QStringLiteral("0,00"),
            Stage::TableOrColumn, DbError::NoSuchTable);
        row("no column satis", QStringLiteral("eksik"), QStringLiteral("1"), QString(), QStringLiteral("0,00"),
            Stage::TableOrColumn, DbError::NoSuchColumn);
        // MariaDB answers a database the user may not use, whether there or not, as access denied.
        if (kind == Kind::Firebird)
            row("a barcode of Turkish letters", shop, QStringLiteral("ÇĞİŞÖÜ-ı"), QStringLiteral("Türkçe barkod"),
                QStringLiteral("3,00"));
        if (kind == Kind::Firebird)
            row("text of character set NONE, read as WIN1254", QStringLiteral("eski"), QStringLiteral("1"),
                QStringLiteral("Şeker ğüşiöçı ĞÜŞİÖÇ"), QStringLiteral("4,25"));
        if (kind == Kind::Firebird)
            row("a barcode of Turkish letters in text of character set NONE", QStringLiteral("eski"),
                QStringLiteral("ÇAY-ı"), QStringLiteral("Tea"), QStringLiteral("1,50"));
        // The euro sign exists in WIN1254 but the Cyrillic letter U+0416 does not. The barcode
        // cannot be written in the column's bytes, so no row can match it, and the answer is not
        // found instead of an error.
        if (kind == Kind::Firebird)
            row("a barcode with a letter WIN1254 lacks, in text of character set NONE", QStringLiteral("eski"),
                QStringLiteral("ÇAY-ı€x") + QChar(0x0416), notFound, QStringLiteral("0,00"));
        // The same missing database gives two outcomes. PostgreSQL and Firebird name it as
        // missing, while on MariaDB it ends at the password stage, so the expectation has to
        // follow the server.
        if (kind != Kind::MariaDb)
            row("no such database", QStringLiteral("yok"), QStringLiteral("1"), QString(), QStringLiteral("0,00"),
                Stage::DatabaseOpen, DbError::NoSuchDatabase);
        else
            row("no such database", QStringLiteral("yok"), QStringLiteral("1"), QString(), QStringLiteral("0,00"),
                Stage::Password, DbError::WrongPassword);
        // The servers in servers_ run without TLS, so demanding it must end in TlsRefused and not
        // in a silent fall-back to plain text. PostgreSQL and MariaDB spell the option
        // differently.
        if (kind != Kind::Firebird)
            row("TLS required, not offered", shop, QStringLiteral("8690504000016"), QString(), QStringLiteral("0,00"),
                Stage::DatabaseOpen, DbError::TlsRefused,
                kind == Kind::PostgreSql ? QStringLiteral("sslmode=require") : QStringLiteral("ssl-mode=REQUIRED"));
        // An option that is not known is refused as a bad address instead of being ignored, so a
        // typing mistake in ip= does not go unnoticed.
        row("unknown URL option", shop, QStringLiteral("8690504000016"), QString(), QStringLiteral("0,00"),
            Stage::DatabaseOpen, DbError::BadConnectionString, QStringLiteral("password=x"));
    }
}

// Runs one row: a single scan, then the captions before the report, so that a failure first shows
// what a customer would have seen.
void ServerLookupTest::lookup() {
    QFETCH(Kind, kind);
    QFETCH(QString, database);
    QFETCH(QString, options);
    QFETCH(QString, password);
    QFETCH(QString, barcode);
    QFETCH(QString, name);
    QFETCH(QString, price);
    QFETCH(Stage, stage);
    QFETCH(platform::DbError, error);
    TestServer* s = server(kind);
    if (!s)
        QSKIP("server not installed");
    const Scan result = scan(location(*s, database, options), barcode, password);
    QCOMPARE(result.view.name, name);
    QCOMPARE(result.view.price, price);
    QCOMPARE(result.view.box, QString());
    // Holds for every row, failures included: the barcode box is empty and has the focus, ready
    // for the next scan.
    QVERIFY(result.view.focused);
    QCOMPARE(result.report.stage, stage);
    QCOMPARE(result.report.error, error);
}

void ServerLookupTest::serverStoppedAndStartedAgain_data() {
    addKinds();
}

// Follows one address through up, down and up again. The URL is built once and used for all three
// scans, so the server has to come back on the port it had.
void ServerLookupTest::serverStoppedAndStartedAgain() {
    QFETCH(Kind, kind);
    TestServer* s = server(kind);
    if (!s)
        QSKIP("server not installed");
    const QString url = location(*s, QStringLiteral("magaza"));
    // Proves that the server answers before it is stopped; otherwise the failure expected next
    // could have another cause.
    QCOMPARE(scan(url, QStringLiteral("EKSI")).view.price, QStringLiteral("-12,34"));
    QVERIFY(s->stop());
    // A stopped server leaves its port closed, which is reported as ServerUnreachable. A paused
    // one gives TimedOut instead, see serverPaused().
    expectBoundedFailure(scan(url, QStringLiteral("EKSI")), platform::DbError::ServerUnreachable);
    // The helper's failure does not leave this function by itself. Returning with the server
    // stopped is allowed for, since server() starts it for the next test.
    if (QTest::currentTestFailed())
        return;
    QVERIFY2(s->start(), qPrintable(s->errorString()));
    const Scan up = scan(url, QStringLiteral("EKSI"));
    QCOMPARE(up.report.stage, Stage::None);
    QCOMPARE(up.view.price, QStringLiteral("-12,34"));
}

void ServerLookupTest::serverRestartedBetweenScans_data() {
    addKinds();
}

// Unlike the test above, no scan runs while the server is down, so nothing has had a chance to
// notice that the connection is dead.
void ServerLookupTest::serverRestartedBetweenScans() {
    // The kept connection died with the server; the scan after the restart must not fail on it.
    QFETCH(Kind, kind);
    TestServer* s = server(kind);
    if (!s)
        QSKIP("server not installed");
    const QString url = location(*s, QStringLiteral("magaza"));
    QCOMPARE(scan(url, QStringLiteral("EKSI")).report.stage, Stage::None);
    QVERIFY(s->stop());
    QVERIFY2(s->start(), qPrintable(s->errorString()));
    // Another barcode than before the restart: "4,75" cannot be left over from the first answer,
    // which was the one for EKSI.
    const Scan after = scan(url, QStringLiteral("NULLURUN"));
    QCOMPARE(after.report.stage, Stage::None);
    QCOMPARE(after.view.price, QStringLiteral("4,75"));
}

void ServerLookupTest::serverPaused_data() {
    addKinds();
}

// A paused server still holds its port and its connections but replies to nothing, so only the
// time limit can end a scan.
void ServerLookupTest::serverPaused() {
    QFETCH(Kind, kind);
    TestServer* s = server(kind);
    if (!s)
        QSKIP("server not installed");
    const QString url = location(*s, QStringLiteral("magaza"));
    QCOMPARE(scan(url, QStringLiteral("EKSI")).report.stage, Stage::None);
    QVERIFY(s->pause());
    // Twice: on the kept connection, then on a new one that the stopped server never greets.
    for (int i = 0; i < 2; ++i) {
        expectBoundedFailure(scan(url, QStringLiteral("EKSI")), platform::DbError::TimedOut);
        // The server is resumed before leaving, so that the next test is not handed a paused one.
        if (QTest::currentTestFailed()) {
            s->resume();
            return;
        }
    }
    QVERIFY(s->resume());
    // One ordinary scan must answer after two that timed out; neither may leave something behind
    // that spoils it.
    const Scan back = scan(url, QStringLiteral("EKSI"));
    QCOMPARE(back.report.stage, Stage::None);
    QCOMPARE(back.view.price, QStringLiteral("-12,34"));
}

void ServerLookupTest::serverThatNeverAnswers_data() {
    addKinds();
}

// Needs no server, just a listener in this process. It therefore asks for the driver alone and
// also runs where the server is not installed.
void ServerLookupTest::serverThatNeverAnswers() {
    // Takes the connection and says nothing, as a host behind a firewall that drops replies.
    QFETCH(Kind, kind);
    if (!zolvek::testsupport::routeAvailable(kRoute, kind))
        QSKIP("ODBC driver not installed");
    SilentListener silent;
    // Port 0 means that the listener could not take a port, and there would be nothing to connect
    // to.
    QVERIFY(silent.port() != 0);
    const QString url = zolvek::testsupport::kioskLocation(kind, silent.port(), kRoute, QStringLiteral("magaza"));
    // The last step of the test, so no look at currentTestFailed() is needed after it.
    expectBoundedFailure(scan(url, QStringLiteral("EKSI")), platform::DbError::TimedOut);
}

void ServerLookupTest::newPasswordTakesEffect_data() {
    addKinds();
}

void ServerLookupTest::newPasswordTakesEffect() {
    // The connection is kept only while QEL.key says the same: a wrong key is noticed at once.
    QFETCH(Kind, kind);
    TestServer* s = server(kind);
    if (!s)
        QSKIP("server not installed");
    const QString url = location(*s, QStringLiteral("magaza"));
    QCOMPARE(scan(url, QStringLiteral("EKSI")).report.stage, Stage::None);
    // The server is up and a connection with the right password has just been used. Reusing it
    // without comparing passwords would give Stage::None here.
    QCOMPARE(scan(url, QStringLiteral("EKSI"), QStringLiteral("başka")).report.stage, Stage::Password);
    // Going back to the right password must work at the next scan: the refusal may not stick.
    QCOMPARE(scan(url, QStringLiteral("EKSI")).report.stage, Stage::None);
}

void ServerLookupTest::passwordChangedOnTheServer_data() {
    addKinds();
}

void ServerLookupTest::passwordChangedOnTheServer() {
    // The administrator changes the kiosk user's password and ends its sessions; QEL.key still
    // holds the old one. The first scan after it fails at the password stage, as every one after.
    QFETCH(Kind, kind);
    if (kind == Kind::Firebird)
        QSKIP("not on Firebird: the test server's attachments outlive the password change; a wrong password "
              "is in the lookup table");
    TestServer* s = server(kind);
    if (!s)
        QSKIP("server not installed");
    const QString url = s->url(zolvek::testsupport::kKioskUser, QStringLiteral("magaza"));
    // Opens the connection that the change below is to cut off.
    QCOMPARE(scan(url, QStringLiteral("EKSI")).report.stage, Stage::None);
    // For each server the change, then what undoes it. A new password alone does not end sessions
    // already open, so the first text also ends them: pg_terminate_backend on PostgreSQL, KILL
    // USER on MariaDB. The second must set the very password that scan() writes by default; the
    // doubled quote in it is SQL for a single one.
    const std::map<Kind, std::pair<QString, QString>> changeAndRestore = {
        {Kind::PostgreSql,
         {QStringLiteral("ALTER ROLE kiosk PASSWORD 'Başka-1';"
                         "SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE usename = 'kiosk'"),
          QStringLiteral("ALTER ROLE kiosk PASSWORD 'Gizli;şifre''1'")}},
        {Kind::MariaDb,
         {QStringLiteral("ALTER USER kiosk@'127.0.0.1' IDENTIFIED BY 'Başka-1'; KILL USER kiosk"),
          QStringLiteral("ALTER USER kiosk@'127.0.0.1' IDENTIFIED BY 'Gizli;şifre''1'")}},
    };
    QVERIFY2(s->run(changeAndRestore.at(kind).first), qPrintable(s->errorString()));
    // Both scans are made and kept before anything is compared. A failing comparison returns at
    // once, and with the password not yet restored every later test on this server would fail too.
    const Scan first = scan(url, QStringLiteral("EKSI"));
    const Scan second = scan(url, QStringLiteral("EKSI"));
    const QString restore = changeAndRestore.at(kind).second;
    QVERIFY2(s->run(restore), qPrintable(s->errorString()));
    // The first scan meets the ended session and the second starts without one; the outcome has to
    // be the same.
    for (const Scan* failed : {&first, &second}) {
        QCOMPARE(failed->report.stage, Stage::Password);
        QCOMPARE(failed->report.error, platform::DbError::WrongPassword);
        QCOMPARE(failed->view.name, QString());
        QCOMPARE(failed->view.price, QStringLiteral("0,00"));
    }
    // Shows that the restore took effect and that the look-up recovers by itself once the password
    // fits again.
    QCOMPARE(scan(url, QStringLiteral("EKSI")).view.price, QStringLiteral("-12,34"));
}

// Pairs of cases that should connect and cases that should not. The host column matters for the
// modes that check names, as the certificate is made for particular ones.
void ServerLookupTest::tls_data() {
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QString>("options"); // CA stands for the server's own CA file
    QTest::addColumn<QString>("host");
    QTest::addColumn<bool>("answers");
    const QString local = QStringLiteral("localhost");
    const QString loopback = QStringLiteral("127.0.0.1");
    QTest::newRow("postgresql: verify-full with the CA") << Kind::PostgreSql
                                                         << QStringLiteral("sslmode=verify-full&sslrootcert=CA") << local
                                                         << true;
    QTest::newRow("postgresql: require") << Kind::PostgreSql << QStringLiteral("sslmode=require") << loopback << true;
    QTest::newRow("postgresql: verify-full, certificate of another name")
        << Kind::PostgreSql << QStringLiteral("sslmode=verify-full&sslrootcert=CA") << QStringLiteral("127.0.0.2")
        << false;
    // SERVER becomes the path of the server's own certificate. Given as the CA file it did not
    // sign anything, so the chain cannot be verified although host and name are right.
    QTest::newRow("postgresql: verify-full, CA file not the signer")
        << Kind::PostgreSql << QStringLiteral("sslmode=verify-full&sslrootcert=SERVER") << local << false;
    QTest::newRow("mariadb: VERIFY_IDENTITY with the CA")
        << Kind::MariaDb << QStringLiteral("ssl-mode=VERIFY_IDENTITY&ssl-ca=CA") << loopback << true;
    QTest::newRow("mariadb: REQUIRED") << Kind::MariaDb << QStringLiteral("ssl-mode=REQUIRED") << loopback << true;
    QTest::newRow("mariadb: VERIFY_IDENTITY, CA file not the signer")
        << Kind::MariaDb << QStringLiteral("ssl-mode=VERIFY_IDENTITY&ssl-ca=SERVER") << loopback << false;
}

void ServerLookupTest::tls() {
    // A server of its own with a certificate for localhost and 127.0.0.1 from a CA of its own.
    QFETCH(Kind, kind);
    QFETCH(QString, options);
    QFETCH(QString, host);
    QFETCH(bool, answers);
    if (!TestServer::installed(kind))
        QSKIP("server not installed");
    if (kThroughOdbc)
        QSKIP("TLS settings are each ODBC driver's own keys, passed through as written; TLS itself is the native "
              "sources' case");
    // operator[] adds an empty pointer the first time a kind is asked for, and the reference lets
    // the block below fill it in place. Later rows of that kind find the server running.
    auto& s = tlsServers_[kind];
    if (!s) {
        s = std::make_unique<TestServer>(kind);
        // Set before start(), since the server is to come up with TLS on.
        s->enableTls(true);
        QVERIFY2(s->start(), qPrintable(s->errorString()));
        QVERIFY2(zolvek::testsupport::seedProducts(*s), qPrintable(s->errorString()));
    }
    // Puts real paths in place of the two words in the row's options. Matching is case-sensitive:
    // in ssl-ca=CA the value is replaced and the key is left alone.
    options.replace(QStringLiteral("SERVER"), QFileInfo(s->caFile()).path() + QStringLiteral("/server.pem"));
    options.replace(QStringLiteral("CA"), s->caFile());
    const Scan result = scan(s->url(zolvek::testsupport::kKioskUser, QStringLiteral("magaza"), options, host),
                             QStringLiteral("EKSI"));
    if (answers) {
        QCOMPARE(result.report.stage, Stage::None);
        QCOMPARE(result.view.price, QStringLiteral("-12,34"));
    } else {
        // Being refused is not enough. The report has to say TlsRefused, which an installer can
        // tell apart from a server that is not reached or a wrong password.
        QCOMPARE(result.report.stage, Stage::DatabaseOpen);
        QCOMPARE(result.report.error, platform::DbError::TlsRefused);
        QCOMPARE(result.view.price, QStringLiteral("0,00"));
    }
}

void ServerLookupTest::firebirdLegacyServer() {
    // Configured as a 2.5 server is: legacy authentication only, no wire encryption.
    if (!TestServer::installed(Kind::Firebird))
        QSKIP("server not installed");
    if (kThroughOdbc)
        QSKIP("Debian has no ODBC driver for Firebird");
    TestServer legacy(Kind::Firebird);
    // Has to come before start(). The server is local to this test, because the shared Firebird
    // server runs with its usual login and encryption.
    legacy.enableLegacyAuth(true);
    QVERIFY2(legacy.start(), qPrintable(legacy.errorString()));
    QVERIFY2(zolvek::testsupport::seedProducts(legacy), qPrintable(legacy.errorString()));
    const QString url = legacy.url(zolvek::testsupport::kKioskUser, QStringLiteral("magaza"));
    const Scan found = scan(url, QStringLiteral("8690504000016"));
    QCOMPARE(found.report.stage, Stage::None);
    QCOMPARE(found.view.name, QStringLiteral("Çay Şekerli ğüşiöçı ĞÜŞİÖÇ"));
    QCOMPARE(found.view.price, QStringLiteral("12.000,50"));
    // The same server has just accepted the right password, so this refusal comes from the
    // password and shows that the legacy login reports it like the current one.
    const Scan refused = scan(url, QStringLiteral("8690504000016"), QStringLiteral("yanlış"));
    QCOMPARE(refused.report.stage, Stage::Password);
    QCOMPARE(refused.report.error, platform::DbError::WrongPassword);
    QCOMPARE(refused.view.price, QStringLiteral("0,00"));
}

// Runs the tests under a QCoreApplication, so no display is needed. The class is declared in a
// source file, so the moc output has to be included below it.
QTEST_GUILESS_MAIN(ServerLookupTest)
#include "tst_serverlookup.moc"
