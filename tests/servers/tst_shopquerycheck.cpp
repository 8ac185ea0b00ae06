// zolvek-check on program folders whose ip= names a Firebird server, or whose QEL.dll holds the
// shop's own query (sorgu=) for a PostgreSQL, MariaDB or Firebird server started for this run:
// what it tells the installer and the exit status the first failure gives.

#include "serverfixture.h"
#include "tempprogramfolder.h"

#include <QProcess>
#include <QTest>
#include <map>
#include <memory>

using zolvek::testsupport::TempProgramFolder;
using zolvek::testsupport::TestServer;
using Kind = zolvek::testsupport::TestServer::Kind;

Q_DECLARE_METATYPE(TestServer::Kind)

namespace {

// Serves the row names. Any kind but the first two gives the Firebird tag.
const char* tagOf(Kind kind) {
    return kind == Kind::PostgreSql ? "postgresql" : kind == Kind::MariaDb ? "mariadb" : "firebird";
}

// The server a row runs on: one of each kind, and a Firebird configured as 2.5 is.
enum class Server { PostgreSql, MariaDb, Firebird, FirebirdLegacy };

} // namespace

// The enum is a column type in check_data(), so QVariant has to know it. The macro works at global
// scope and after the enum is complete, hence its place below the unnamed namespace.
Q_DECLARE_METATYPE(Server)

class ShopQueryCheckTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void check_data();
    void check();
    // Needs no server, so it runs even on a machine where none is installed.
    void refusedForAnAccessFile();

private:
    // Keyed by Server and not by Kind, because two of the servers are Firebird and would share one
    // key.
    std::map<Server, std::unique_ptr<TestServer>> servers_;
};

// Starts and seeds the servers once for all rows. One that is not installed gets no entry, which
// check() turns into a skip; one that is installed but fails to start fails the whole run.
void ShopQueryCheckTest::initTestCase() {
    const std::pair<Server, Kind> all[] = {{Server::PostgreSql, Kind::PostgreSql},
                                           {Server::MariaDb, Kind::MariaDb},
                                           {Server::Firebird, Kind::Firebird},
                                           {Server::FirebirdLegacy, Kind::Firebird}};
    for (const auto& [which, kind] : all) {
        if (!TestServer::installed(kind))
            continue;
        auto s = std::make_unique<TestServer>(kind);
        // Called for all four, with true for FirebirdLegacy alone, and before start() so that the
        // server comes up with the setting.
        s->enableLegacyAuth(which == Server::FirebirdLegacy);
        QVERIFY2(s->start(), qPrintable(s->errorString()));
        QVERIFY2(zolvek::testsupport::seedProducts(*s), qPrintable(s->errorString()));
        // Both seedings are needed: the rows use the product databases, such as magaza and eski,
        // and the database satis of the three-table query.
        QVERIFY2(zolvek::testsupport::seedThreeTables(*s), qPrintable(s->errorString()));
        servers_[which] = std::move(s);
    }
}

// Each row gives a settings file, an optional barcode, the exit status and texts to look for. The
// texts are matched as parts of the output, so they can stop short of what varies, such as a
// version or a path.
void ShopQueryCheckTest::check_data() {
    QTest::addColumn<Server>("server");
    QTest::addColumn<QString>("database");
    QTest::addColumn<QString>("query");
    QTest::addColumn<QString>("user");    // SYSDBA: the administrator, with its password
    QTest::addColumn<QString>("barcode"); // empty: the whole check
    QTest::addColumn<int>("status");
    QTest::addColumn<QStringList>("lines"); // each must appear in the output

    const QString kiosk = zolvek::testsupport::kKioskUser;
    const QString three = zolvek::testsupport::threeTableQuery();
    const QString satis = QStringLiteral("satis");
    // No query and no barcode: the whole check on the table urunler. It has to reach the closing
    // verdict and exit with 0.
    QTest::newRow("firebird: a good server")
        << Server::Firebird << "magaza" << QString() << kiosk << QString() << 0
        << QStringList{"Sunucu: Firebird 3.0",
                       "Bağlantı şifreli",
                       "barkod sütununun türü: VARCHAR",
                       "satis sütununun türü: NUMERIC(18, 2)",
                       "Barkodlar STOK_KOD dizini üzerinden aranır",
                       "Sonuç: pencere çalışır"};
    // An unencrypted connection is mentioned but does not fail the check here: the server is on
    // the same computer and the status stays 0. The version is left out of the expected text.
    QTest::newRow("firebird 2.5 style: legacy login, no encryption")
        << Server::FirebirdLegacy << "magaza" << QString() << kiosk << QString() << 0
        << QStringList{"Sunucu: Firebird", "Bağlantı şifrelenmemiş (TLS kapalı); sunucu bu bilgisayarda.",
                       "Sonuç: pencere çalışır"};
    // Logging in as the administrator gives a warning (UYARI), and a warning leaves the exit
    // status at 0.
    QTest::newRow("firebird: SYSDBA") << Server::Firebird << "magaza" << QString() << "SYSDBA" << QString()
                                      << 0 << QStringList{"UYARI Firebird'e SYSDBA olarak bağlanılıyor"};
    // The login works but the table is not there, which is a failure with status 4. The message
    // has to name the database and the user, as the table could also be hidden from that user.
    QTest::newRow("firebird: no urunler")
        << Server::Firebird << "bos" << QString() << kiosk << QString() << 4
        << QStringList{"bos.fdb veritabanında kiosk kullanıcısının görebildiği urunler"};
    QTest::newRow("firebird: --barcode, NONE text")
        << Server::Firebird << "eski" << QString() << kiosk << "1" << 0
        << QStringList{"Ad:     Şeker ğüşiöçı ĞÜŞİÖÇ", "Fiyat:  4,25"};
    // The legacy Firebird server is left out; its difference lies in login and encryption, which
    // its own row covers.
    for (const Server server : {Server::PostgreSql, Server::MariaDb, Server::Firebird}) {
        const char* tag = tagOf(server == Server::PostgreSql ? Kind::PostgreSql
                                : server == Server::MariaDb  ? Kind::MariaDb
                                                             : Kind::Firebird);
        // Firebird folds unquoted names to capitals, so it reports the column as URUN where the
        // other two say urun. The expected line follows the server.
        QTest::addRow("%s: the three-table query", tag)
            << server << satis << three << kiosk << QString() << 0
            << QStringList{"Sorgu: sorgu=",
                           QString::fromUtf8(server == Server::Firebird ? "Sorgunun URUN sütununun türü"
                                                                        : "Sorgunun urun sütununun türü"),
                           "Sorgu şu dizinleri kullanır:", "Sorguyla bir arama", "Sonuç: pencere çalışır"};
        // With a barcode the program prints what the window would show for it, here the name and
        // price that the query works out.
        QTest::addRow("%s: --barcode through the query", tag)
            << server << satis << three << kiosk << "8690000000028" << 0
            << QStringList{"Ad:     Çay 1 kg", "Fiyat:  120,00"};
        // The barcode is bound to a single placeholder, so a second ? has no value to take. The
        // message must give the number found, here 2.
        QTest::addRow("%s: a query with two ?", tag)
            << server << satis
            << QStringLiteral("SELECT ad AS urun, kdv AS satis FROM stokkart WHERE ad = ? OR ad = ?") << kiosk
            << QString() << 4 << QStringList{"HATA  sorgu= geri çevrildi: sorguda 2 tane ? var"};
        // This query is valid and would run, but its result has urun and no satis. The error has
        // to name the column that is lacking.
        QTest::addRow("%s: a query without satis", tag)
            << server << satis << QStringLiteral("SELECT ad AS urun FROM stokkart WHERE ad = ?") << kiosk
            << QString() << 4 << QStringList{"HATA  Sorgunun sonucunda satis sütunu yok"};
        QTest::addRow("%s: a query on a table that is not there", tag)
            << server << satis << QStringLiteral("SELECT urun, satis FROM yok WHERE barkod = ?") << kiosk
            << QString() << 4 << QStringList{"HATA  sorgu= geri çevrildi"};
    }
}

// Writes the row's settings into a fresh folder, runs the real program on it as the installer
// would, and compares output and status.
void ShopQueryCheckTest::check() {
    QFETCH(Server, server);
    QFETCH(QString, database);
    QFETCH(QString, query);
    QFETCH(QString, user);
    QFETCH(QString, barcode);
    QFETCH(int, status);
    QFETCH(QStringList, lines);
    const auto found = servers_.find(server);
    if (found == servers_.end())
        QSKIP("server not installed");
    const bool admin = user == QLatin1String("SYSDBA");
    // The administrator's password belongs to the individual server, while the kiosk user has the
    // same one on all of them.
    const QString password = admin ? found->second->adminPassword() : zolvek::testsupport::kKioskPassword;
    TempProgramFolder folder;
    QByteArray settings = "[ayar]\r\nip=" + found->second->url(user, database).toUtf8() + "\r\n";
    // An empty query leaves the key out altogether, so the program checks the table urunler.
    if (!query.isEmpty())
        settings += "sorgu=" + query.toUtf8() + "\r\n";
    QVERIFY(folder.writeSettingsText(settings));
    QVERIFY(folder.writePasswordSetting(password));
    const zolvek::testsupport::CheckRun run =
        zolvek::testsupport::runCheck(QStringLiteral(ZOLVEK_CHECK_PROGRAM), folder.path(),
                                      barcode.isEmpty() ? QStringList() : QStringList{"--barcode", barcode});
    // The whole output is the failure message, because a missing line seldom explains itself. The
    // status is compared last for the same reason: a bare number would say less.
    for (const QString& line : lines)
        QVERIFY2(run.output.contains(line), qPrintable(line + QStringLiteral("\n---\n") + run.output));
    // Checked on every row, successes and failures alike. The message is a fixed text, so a
    // failure here does not put the password into the test log.
    QVERIFY2(!run.output.contains(password), "the password is never printed");
    QCOMPARE(run.status, status);
}

// A shop query is meant for servers. With an Access file in ip= the program must say that the two
// do not go together, instead of ignoring the query and reporting that all is well.
void ShopQueryCheckTest::refusedForAnAccessFile() {
    TempProgramFolder folder;
    const QString database = folder.writeDatabase(QStringLiteral("barkod;urun;satis\n1;Ürün;2.5\n"), {});
    // writeDatabase() gives back the path of the file, or an empty text when it could not be made.
    QVERIFY2(!database.isEmpty(), qPrintable(folder.errorString()));
    QVERIFY(folder.writeSettingsText("[ayar]\r\nip=" + database.toUtf8() +
                                     "\r\nsorgu=SELECT urun, satis FROM urunler WHERE barkod = ?\r\n"));
    QVERIFY(folder.writePasswordSetting(QString()));
    const zolvek::testsupport::CheckRun run =
        zolvek::testsupport::runCheck(QStringLiteral(ZOLVEK_CHECK_PROGRAM), folder.path(), {});
    QVERIFY2(run.output.contains(QStringLiteral("HATA  QEL.dll'de sorgu= var, ama ip= bir Access dosyası")),
             qPrintable(run.output));
    // The same status as for a query that a server refuses.
    QCOMPARE(run.status, 4);
}

// No graphical application is created, so the tests run without a display.
QTEST_GUILESS_MAIN(ShopQueryCheckTest)
#include "tst_shopquerycheck.moc"
