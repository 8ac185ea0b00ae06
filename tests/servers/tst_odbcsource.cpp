// What only an ODBC source (ip=odbc:...) has: the password added to the connection string, a
// DSN, a DSN or driver that is not there, and Microsoft SQL Server through FreeTDS (tdsodbc). The
// window's look-up and zolvek-check, against the PostgreSQL and MariaDB servers started for this
// run through their ODBC drivers.
//
// No SQL Server was reachable in testing (none runs on Debian): for FreeTDS only what needs no
// server is checked, a closed port and a listener that takes the connection and never answers.

#include "lookup.h"
#include "serverfixture.h"
#include "tempprogramfolder.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <map>
#include <memory>

using zolvek::lookup::Stage;
using zolvek::testsupport::CaptionView;
using zolvek::testsupport::SilentListener;
using zolvek::testsupport::TempProgramFolder;
using zolvek::testsupport::TestServer;
using Kind = zolvek::testsupport::TestServer::Kind;
using platform::DbError;

// Stage and DbError are columns of the look-up table, and QTest carries them in a QVariant. The
// macro has to stand outside any namespace.
Q_DECLARE_METATYPE(zolvek::lookup::Stage)
Q_DECLARE_METATYPE(platform::DbError)

namespace {

// The 5 seconds that zolvek-check names when a server does not answer, and 1.5 seconds for
// everything around them: 6500 ms.
constexpr qint64 kBoundMs = 5000 + 1500;

// A password that holds every sign the connection string gives a meaning to, and one that
// would log in as another user if '}' were not doubled.
const QString kBracePassword = QStringLiteral("a}b;c={d}");
// Put between braces as it is, it would give PWD={x};UID=root;PWD={y}, where the first brace
// closes after x and UID=root counts. Doubled, }} stands for one } and the value runs on to the
// end.
const QString kSmugglingPassword = QStringLiteral("x};UID=root;PWD={y");

// Placeholders in the table's locations, filled in when the case runs.
QString filled(QString text, const std::map<Kind, std::unique_ptr<TestServer>>& servers, int closedPort,
               int silentPort) {
    // A server that was not started leaves its placeholder in the text, so needs() has to be asked
    // before this is called. The text is a copy, and the table's own location stays as it was.
    for (const auto& [kind, server] : servers)
        text.replace(kind == Kind::PostgreSql ? QStringLiteral("PGPORT") : QStringLiteral("MYPORT"),
                     QString::number(server->port()));
    text.replace(QStringLiteral("CLOSEDPORT"), QString::number(closedPort));
    text.replace(QStringLiteral("SILENTPORT"), QString::number(silentPort));
    return text;
}

// This string and the MariaDB one end in a semicolon and name no user, so that each case can add
// its own UID=.
const QString kPg =
    QStringLiteral("odbc:Driver={PostgreSQL Unicode};Server=127.0.0.1;Port=PGPORT;Database=magaza;");
const QString kMy =
    QStringLiteral("odbc:Driver={MariaDB Unicode};Server=127.0.0.1;Port=MYPORT;Database=magaza;");
// Names the user already but no port, which each case adds.
const QString kTds =
    QStringLiteral("odbc:Driver=FreeTDS;Server=127.0.0.1;Database=SATIS;UID=kiosk;TDS_Version=7.4;");

} // namespace

// initTestCase runs once before the cases and sets up the servers, the DSN and the two ports they
// share. lookup() calls the look-up in this process, check() starts zolvek-check as a process of
// its own, and both write a new program folder for each case.
class OdbcSourceTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void lookup_data();
    void lookup();
    void check_data();
    void check();

private:
    bool needs(const QString& location);

    // Holds only the kinds whose server and ODBC driver are both installed. A kind that is not in
    // it makes needs() skip its cases.
    std::map<Kind, std::unique_ptr<TestServer>> servers_;
    // ODBCINI points into this folder, so it has to last as long as the test object. It is deleted
    // with it.
    QTemporaryDir odbcIni_;
    int closedPort_ = 0;
    std::unique_ptr<SilentListener> silent_;
};

void OdbcSourceTest::initTestCase() {
    // For the look-up, which runs in this process. check() gives its child the Turkish settings
    // through the environment instead.
    QLocale::setDefault(QLocale(QLocale::Turkish, QLocale::Turkey));
    for (const Kind kind : {Kind::PostgreSql, Kind::MariaDb}) {
        // A missing server or driver is no failure: the kind stays out of servers_ and the cases
        // that need neither still run.
        if (!TestServer::installed(kind) || !zolvek::testsupport::odbcDriverInstalled(kind)) {
            qWarning("server or ODBC driver not installed: its cases are skipped");
            continue;
        }
        auto s = std::make_unique<TestServer>(kind);
        QVERIFY2(s->start(), qPrintable(s->errorString()));
        // This has to come before seedThreeTables: it creates kiosk, to whom the three tables are
        // granted.
        QVERIFY2(zolvek::testsupport::seedProducts(*s), qPrintable(s->errorString()));
        QVERIFY2(zolvek::testsupport::seedThreeTables(*s), qPrintable(s->errorString()));
        const bool pg = kind == Kind::PostgreSql;
        // Two more users with the difficult passwords, kume and kacak. The shared seeding knows
        // only kiosk.
        for (const auto& [user, password] :
             {std::pair{"kume", kBracePassword}, std::pair{"kacak", kSmugglingPassword}}) {
            // Doubled for the SQL literal. Braces and semicolons mean nothing inside it and stay
            // as they are.
            QString quoted = password;
            quoted.replace(QLatin1Char('\''), QStringLiteral("''"));
            const QString sql =
                pg ? QStringLiteral("CREATE ROLE %1 LOGIN PASSWORD '%2';").arg(QLatin1String(user), quoted)
                   : QStringLiteral("CREATE USER %1@'127.0.0.1' IDENTIFIED BY '%2';")
                         .arg(QLatin1String(user), quoted);
            QVERIFY2(s->run(sql), qPrintable(s->errorString()));
            // PostgreSQL grants inside the database it is connected to, so magaza is passed to
            // run. MariaDB names it in the statement.
            QVERIFY2(s->run(pg ? QStringLiteral("GRANT SELECT ON urunler TO %1").arg(QLatin1String(user))
                               : QStringLiteral("GRANT SELECT ON magaza.urunler TO %1@'127.0.0.1'")
                                     .arg(QLatin1String(user)),
                            pg ? QStringLiteral("magaza") : QString()),
                     qPrintable(s->errorString()));
        }
        // Handed over only when everything is seeded. A QVERIFY2 that fails above returns early,
        // and the server is then destroyed with s.
        servers_[kind] = std::move(s);
    }
    // A DSN of our own: the driver manager reads the user's data sources from $ODBCINI.
    QVERIFY(odbcIni_.isValid());
    // The DSN is called satis but opens the database magaza, where the look-up cases find their
    // barcode. UserName is in the file, so the location can be odbc:DSN=satis and nothing more.
    if (const auto pg = servers_.find(Kind::PostgreSql); pg != servers_.end()) {
        QFile ini(odbcIni_.filePath(QStringLiteral("odbc.ini")));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write(QStringLiteral(
                      "[satis]\nDriver=PostgreSQL Unicode\nServername=127.0.0.1\nPort=%1\nDatabase=magaza\n"
                      "UserName=kiosk\n")
                      .arg(pg->second->port())
                      .toUtf8());
        // Closed first, so that the whole text is on disk before anything reads it through
        // ODBCINI. The variable also reaches zolvek-check, whose environment is copied from this
        // process.
        ini.close();
        qputenv("ODBCINI", ini.fileName().toUtf8());
    }
    closedPort_ = zolvek::testsupport::freeLoopbackPort();
    silent_ = std::make_unique<SilentListener>();
    // A 0 means that no port was found or that the listener did not start, and the FreeTDS cases
    // would then test something else.
    QVERIFY(closedPort_ != 0 && silent_->port() != 0);
}

// Looks at the location before its placeholders are filled. DSN=satis has none but leads to
// PostgreSQL, so it is asked for by name. A FreeTDS location matches nothing here and runs without
// either server.
bool OdbcSourceTest::needs(const QString& location) {
    if (location.contains(QLatin1String("PGPORT")) && !servers_.count(Kind::PostgreSql))
        return false;
    if (location.contains(QLatin1String("MYPORT")) && !servers_.count(Kind::MariaDb))
        return false;
    if (location.contains(QLatin1String("DSN=satis")) && !servers_.count(Kind::PostgreSql))
        return false;
    return true;
}

void OdbcSourceTest::lookup_data() {
    QTest::addColumn<QString>("location");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("price");
    QTest::addColumn<Stage>("stage");
    QTest::addColumn<DbError>("error");
    const QString pw = zolvek::testsupport::kKioskPassword;
    // What is stored for the barcode EKSI, -12.34 in Turkish form. Where the look-up fails, the
    // cases expect an empty name and 0,00.
    const QString name = QStringLiteral("Eksi fiyat");
    const QString price = QStringLiteral("-12,34");
    const QString zero = QStringLiteral("0,00");
    QTest::newRow("postgresql: password with } ; = {")
        << kPg + "UID=kume" << kBracePassword << name << price << Stage::None << DbError::None;
    QTest::newRow("mariadb: password with } ; = {")
        << kMy + "UID=kume" << kBracePassword << name << price << Stage::None << DbError::None;
    // The login succeeds only if the server receives the whole text as kacak's password. Had
    // UID=root taken effect, it would be another user's login and fail.
    QTest::newRow("postgresql: a password that would smuggle in UID=")
        << kPg + "UID=kacak" << kSmugglingPassword << name << price << Stage::None << DbError::None;
    QTest::newRow("mariadb: a password that would smuggle in UID=")
        << kMy + "UID=kacak" << kSmugglingPassword << name << price << Stage::None << DbError::None;
    // The right password without its last three signs. It has to be refused, which also shows that
    // the braced cases above pass because of the full password.
    QTest::newRow("postgresql: the braced password is not the string's end")
        << kPg + "UID=kume" << QStringLiteral("a}b;c=") << QString() << zero << Stage::Password
        << DbError::WrongPassword;
    QTest::newRow("a DSN") << "odbc:DSN=satis" << pw << name << price << Stage::None << DbError::None;
    // A DSN that is not defined gives the same error as a driver that is not installed.
    QTest::newRow("a DSN that does not exist") << "odbc:DSN=yok_boyle;UID=kiosk" << pw << QString() << zero
                                               << Stage::DatabaseOpen << DbError::DriverMissing;
    QTest::newRow("a driver that is not installed")
        << "odbc:Driver={Oracle 21 ODBC driver};Server=127.0.0.1;UID=kiosk" << pw << QString() << zero
        << Stage::DatabaseOpen << DbError::DriverMissing;
    // A password inside the location is refused although the server could be reached. The next
    // case shows that the short name, small letters and braces make no difference.
    QTest::newRow("Password= in the string") << kPg + "UID=kiosk;Password=x" << pw << QString() << zero
                                             << Stage::DatabaseOpen << DbError::BadConnectionString;
    QTest::newRow("pwd= in braces in the string") << kPg + "UID=kiosk;pwd={x;y}" << pw << QString() << zero
                                                  << Stage::DatabaseOpen << DbError::BadConnectionString;
    QTest::newRow("freetds: closed port") << kTds + "Port=CLOSEDPORT" << pw << QString() << zero
                                          << Stage::DatabaseOpen << DbError::ServerUnreachable;
    // The one case expected to use up the waiting time. A closed port is refused at once and
    // reported as unreachable instead.
    QTest::newRow("freetds: a listener that never answers")
        << kTds + "Port=SILENTPORT" << pw << QString() << zero << Stage::DatabaseOpen << DbError::TimedOut;
}

void OdbcSourceTest::lookup() {
    QFETCH(QString, location);
    QFETCH(QString, password);
    // Asked before filled() is called, because a placeholder without a server would stay in the
    // location.
    if (!needs(location))
        QSKIP("server or ODBC driver not installed");
    TempProgramFolder folder;
    QVERIFY(folder.writeSettings(filled(location, servers_, closedPort_, silent_->port())));
    QVERIFY(folder.writePasswordSetting(password));
    CaptionView view(QStringLiteral("EKSI"));
    // Only the look-up is timed, not the writing of the folder.
    QElapsedTimer clock;
    clock.start();
    const zolvek::lookup::LookupReport report = zolvek::lookup::runLookup(view, folder.path());
    const qint64 ms = clock.elapsed();
    // QTEST compares with the column of that name in the current row, so these four need no
    // QFETCH.
    QTEST(view.name, "name");
    QTEST(view.price, "price");
    QTEST(report.stage, "stage");
    QTEST(report.error, "error");
    // Holds for every case and not only for the silent listener. The time taken is printed when it
    // is too long.
    QVERIFY2(ms < kBoundMs, qPrintable(QString::number(ms)));
}

// The expected lines are parts of the output and may come in any order. The status is 0 for a
// source that works, 2 when the connection cannot be set up, 3 for a wrong password and 4 for a
// refused sorgu=.
void OdbcSourceTest::check_data() {
    QTest::addColumn<QString>("location");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("barcode"); // empty: the whole check
    QTest::addColumn<bool>("noDrivers");  // the driver manager sees no registered driver
    QTest::addColumn<QString>("query");   // sorgu=, when not empty
    QTest::addColumn<int>("status");
    QTest::addColumn<QStringList>("lines");
    const QString pw = zolvek::testsupport::kKioskPassword;
    // varchar(32) and numeric(12,2) are the types of kod and fiyat in stok, seen through the view
    // urunler.
    QTest::newRow("postgresql: a good source")
        << kPg + "UID=kiosk" << pw << QString() << false << QString() << 0
        << QStringList{"ODBC sürücüsü: psqlodbcw.so",
                       "Sunucu: PostgreSQL ",
                       "Bağlantı şifrelenmemiş; sunucu bu bilgisayarda.",
                       "barkod sütununun türü: varchar(32)",
                       "satis sütununun türü: numeric(12,2)",
                       "Bir arama",
                       "Sonuç: Fiyat gör ekranı çalışır"};
    // The same column is reported in MariaDB's own spelling, DECIMAL(12,2).
    QTest::newRow("mariadb: a good source")
        << kMy + "UID=kiosk" << pw << QString() << false << QString() << 0
        << QStringList{"ODBC sürücüsü: libmaodbc.so", "Sunucu: MariaDB",
                       "Bağlantı şifrelenmemiş; sunucu bu bilgisayarda.",
                       "satis sütununun türü: DECIMAL(12,2)", "Sonuç: Fiyat gör ekranı çalışır"};
    QTest::newRow("postgresql: --barcode found")
        << kPg + "UID=kiosk" << pw << "8690504000016" << false << QString() << 0
        << QStringList{"Ad:     Çay Şekerli ğüşiöçı ĞÜŞİÖÇ", "Fiyat:  12.000,50"};
    QTest::newRow("mariadb: --barcode found")
        << kMy + "UID=kiosk" << pw << "8690504000016" << false << QString() << 0
        << QStringList{"Ad:     Çay Şekerli ğüşiöçı ĞÜŞİÖÇ", "Fiyat:  12.000,50"};
    QTest::newRow("postgresql: wrong password")
        << kPg + "UID=kiosk"
        << "yanlış" << QString() << false << QString() << 3
        << QStringList{"HATA  Sunucu kiosk kullanıcısını ya da QEL.key"};
    QTest::newRow("PWD= in the string")
        << kPg + "UID=kiosk;PWD=x" << pw << QString() << false << QString() << 2
        << QStringList{"bağlantı metninde parola var", "ip=odbc:DSN=satis"};
    QTest::newRow("a DSN that does not exist")
        << "odbc:DSN=yok_boyle" << pw << QString() << false << QString() << 2
        << QStringList{"ODBC veri kaynağı yok_boyle tanımlı değil"};
    // noDrivers makes this hold on a machine where FreeTDS is installed too. The port does not
    // matter, as no driver is there to connect to it.
    QTest::newRow("FreeTDS not installed: the package named")
        << kTds + "Port=1433" << pw << QString() << true << QString() << 2
        << QStringList{"ODBC sürücüsü \"FreeTDS\" kurulu değil", "apt install tdsodbc"};
    // noDrivers is off, so the case counts on this driver being absent from the machine.
    QTest::newRow("Microsoft's driver not installed")
        << "odbc:Driver={ODBC Driver 18 for SQL Server};Server=127.0.0.1;UID=kiosk" << pw << QString()
        << false << QString() << 2 << QStringList{"msodbcsql18"};
    // The expected text stops after the colon because the port is chosen anew for each run.
    QTest::newRow("freetds: closed port")
        << kTds + "Port=CLOSEDPORT" << pw << QString() << false << QString() << 2
        << QStringList{"HATA  Sunucuya bağlanılamadı: 127.0.0.1:", "TCP/IP açık mı"};
    const QString three = zolvek::testsupport::threeTableQuery();
    // The database satis from seedThreeTables, with the user named here since the query cases add
    // nothing to the location.
    const QString pgSatis = QStringLiteral(
        "odbc:Driver={PostgreSQL Unicode};Server=127.0.0.1;Port=PGPORT;Database=satis;UID=kiosk");
    const QString mySatis =
        QStringLiteral("odbc:Driver={MariaDB Unicode};Server=127.0.0.1;Port=MYPORT;Database=satis;UID=kiosk");
    QTest::newRow("postgresql: sorgu= over three tables")
        << pgSatis << pw << QString() << false << three << 0
        << QStringList{"Sorgunun urun sütununun türü", "Sorgunun satis sütununun türü: numeric",
                       "Sorguyla bir arama", "Sonuç: Fiyat gör ekranı çalışır"};
    // The barcode of the box leads to item 1 at 100.00 with 20 percent tax, so 120,00 is shown.
    QTest::newRow("mariadb: sorgu= over three tables, --barcode")
        << mySatis << pw << "8690000000028" << false << three << 0
        << QStringList{"Ad:     Çay 1 kg", "Fiyat:  120,00"};
    QTest::newRow("mariadb: sorgu= without satis")
        << mySatis << pw << QString() << false << QStringLiteral("SELECT urun FROM urunler WHERE barkod = ?")
        << 4 << QStringList{"sorgu= geri çevrildi"};
    QTest::newRow("freetds: a listener that never answers")
        << kTds + "Port=SILENTPORT" << pw << QString() << false << QString() << 2
        << QStringList{"5 saniye içinde yanıt vermedi", "TDS_Version"};
}

void OdbcSourceTest::check() {
    QFETCH(QString, location);
    QFETCH(QString, password);
    QFETCH(QString, barcode);
    QFETCH(bool, noDrivers);
    QFETCH(QString, query);
    QFETCH(int, status);
    QFETCH(QStringList, lines);
    if (!needs(location))
        QSKIP("server or ODBC driver not installed");
    TempProgramFolder folder;
    const QString ip = filled(location, servers_, closedPort_, silent_->port());
    // With a query the settings are written out by hand to add the sorgu= line under ip=. The
    // query has to be a single line, as a line break would end its value.
    QVERIFY(query.isEmpty() ? folder.writeSettings(ip)
                            : folder.writeSettingsText("[ayar]\r\nip=" + ip.toUtf8() +
                                                       "\r\nsorgu=" + query.toUtf8() + "\r\n"));
    QVERIFY(folder.writePasswordSetting(password));
    // Stays empty, and lives until the function ends, by which time the child has finished.
    QTemporaryDir emptyRegistry;
    QProcess check;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LANG"), QStringLiteral("tr_TR.UTF-8"));
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("tr_TR.UTF-8"));
    // unixODBC looks for its list of drivers in this folder and finds none. ODBCINI is left as it
    // is.
    if (noDrivers)
        environment.insert(QStringLiteral("ODBCSYSINI"), emptyRegistry.path());
    check.setProcessEnvironment(environment);
    QStringList args;
    // The option and its value come before the folder, which is the last argument.
    if (!barcode.isEmpty())
        args << QStringLiteral("--barcode") << barcode;
    check.start(QStringLiteral(ZOLVEK_CHECK_PROGRAM), args << folder.path());
    QVERIFY(check.waitForFinished(60000));
    const QString out = QString::fromUtf8(check.readAllStandardOutput());
    // A missing line is printed together with the whole output, so the reason can be read from the
    // test's log.
    for (const QString& line : lines)
        QVERIFY2(out.contains(line), qPrintable(line + QStringLiteral("\n---\n") + out));
    // Checked for failed connections as well, where a driver's message might repeat the connection
    // string. An empty password is left out because every text contains it.
    QVERIFY2(!out.contains(password) || password.isEmpty(), "the password is never printed");
    // Compared last, so that a wrong outcome first shows its text and not only a number.
    QCOMPARE(check.exitCode(), status);
}

QTEST_GUILESS_MAIN(OdbcSourceTest)
#include "tst_odbcsource.moc"
