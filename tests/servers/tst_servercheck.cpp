// zolvek-check on program folders whose ip= names a PostgreSQL or MariaDB server started for
// this run: what it tells the installer and the exit status the first failure gives.

#include "serverfixture.h"
#include "keptsource.h"
#include "serversource.h"
#include "serverurl.h"
#include "tempprogramfolder.h"

#include <QProcess>
#include <QTest>
#include <map>
#include <memory>

using zolvek::testsupport::TempProgramFolder;
using zolvek::testsupport::TestServer;
using Kind = zolvek::testsupport::TestServer::Kind;

// Lets a Kind travel through the QVariant based test table. It has to stand at global scope, ahead
// of the first addColumn or QFETCH that uses the type.
Q_DECLARE_METATYPE(TestServer::Kind)

class ServerCheckTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void check_data();
    void check();
    void serverFull_data();
    void serverFull();

private:
    // Owns the running servers for the whole test run. A kind without an entry was not installed,
    // and the rows share the entries, so check must leave the data as it found it.
    std::map<Kind, std::unique_ptr<TestServer>> servers_;
};

// A server that is not installed is passed over, but one that fails to start or to seed fails
// here, and Qt Test then runs none of the rows.
void ServerCheckTest::initTestCase() {
    for (const Kind kind : {Kind::PostgreSql, Kind::MariaDb}) {
        if (!TestServer::installed(kind))
            continue;
        auto s = std::make_unique<TestServer>(kind);
        // PostgreSQL with TLS, which libpq takes when offered; MariaDB in the clear.
        s->enableTls(kind == Kind::PostgreSql);
        QVERIFY2(s->start(), qPrintable(s->errorString()));
        QVERIFY2(zolvek::testsupport::seedProducts(*s), qPrintable(s->errorString()));
        // Stored only once started and seeded, so an entry in the map is ready for use. A failed
        // QVERIFY2 above returns early and destroys the server with its pointer.
        servers_[kind] = std::move(s);
    }
}

void ServerCheckTest::check_data() {
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QString>("database");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("barcode"); // empty: the whole check
    QTest::addColumn<int>("status");
    QTest::addColumn<QStringList>("lines"); // each must appear in the output; "!..." must not
    const QString pw = zolvek::testsupport::kKioskPassword;
    for (const Kind kind : {Kind::PostgreSql, Kind::MariaDb}) {
        const bool pg = kind == Kind::PostgreSql;
        const char* tag = pg ? "postgresql" : "mariadb";
        QTest::addRow("%s: a good server", tag)
            << kind << "magaza" << pw << QString() << 0
            << QStringList{QStringLiteral("Sunucu: ") + TestServer::productName(kind),
                           pg ? "Bağlantı şifreli (TLS: TLSv1.3" : "Bağlantı şifrelenmemiş (TLS kapalı); sunucu bu bilgisayarda.",
                           pg ? "barkod sütununun türü: character varying(32)" : "barkod sütununun türü: varchar(32)",
                           pg ? "satis sütununun türü: numeric(12,2)" : "satis sütununun türü: decimal(12,2)",
                           // MariaDB shows the plan through a view only to who may read the table below.
                           pg ? "Barkodlar stok_kod dizini üzerinden aranır"
                              : "UYARI Barkod aramasının dizin kullanıp kullanmadığı görülemedi",
                           "Bir arama", "Sonuç: Fiyat gör ekranı çalışır"};
        if (pg)
            QTest::addRow("%s: a few rows, the index passed over", tag)
                << kind << "kucuk" << pw << QString() << 0
                << QStringList{"Barkod için stok_kod dizini var; sunucu tabloyu küçük sandığından",
                               "ANALYZE TABLO;", "!UYARI Barkod aramasında dizin kullanılmıyor"};
        QTest::addRow("%s: no index on barkod", tag)
            << kind << "fiyat_text" << pw << QString() << 0
            << QStringList{"UYARI Barkod aramasında dizin kullanılmıyor", "satis sütunu metin"};
        QTest::addRow("%s: number barkod", tag) << kind << "sayibarkod" << pw << QString() << 0
                                                << QStringList{"UYARI barkod sütunu sayı"};
        QTest::addRow("%s: wrong password", tag) << kind << "magaza" << "yanlış" << QString() << 3
                                                 << QStringList{"HATA  Sunucu kiosk kullanıcısını ya da QEL.key"};
        QTest::addRow("%s: no urunler", tag) << kind << "bos" << pw << QString() << 4
                                             << QStringList{"HATA  bos veritabanında kiosk kullanıcısının"};
        QTest::addRow("%s: no satis", tag) << kind << "eksik" << pw << QString() << 4
                                           << QStringList{"HATA  urunler'de satis sütunu yok (sütunlar: barkod, urun)."};
        QTest::addRow("%s: --barcode found", tag)
            << kind << "magaza" << pw << "8690504000016" << 0
            << QStringList{"Ad:     Çay Şekerli ğüşiöçı ĞÜŞİÖÇ", "Fiyat:  12.000,50"};
        QTest::addRow("%s: --barcode not found", tag) << kind << "magaza" << pw << "123" << 0
                                                      << QStringList{"Bu barkodla kayıtlı ürün yok."};
        QTest::addRow("%s: --barcode, wrong password", tag) << kind << "magaza" << "yanlış" << "123" << 3
                                                            << QStringList{"Fiyat:  0,00", "HATA: pencere"};
    }
}

namespace {

// zolvek-check run on a program folder naming the server's database, under Turkish settings;
// each of lines must be in what it prints ("!..." must not), and it must exit with status.
void verifyCheck(const TestServer& server, const QString& database, const QString& password, const QString& barcode,
                 int status, const QStringList& lines) {
    TempProgramFolder folder;
    QVERIFY(folder.writeSettings(server.url(zolvek::testsupport::kKioskUser, database)));
    QVERIFY(folder.writePasswordSetting(password));
    QProcess check;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LANG"), QStringLiteral("tr_TR.UTF-8"));
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("tr_TR.UTF-8"));
    check.setProcessEnvironment(environment);
    QStringList args;
    if (!barcode.isEmpty())
        args << QStringLiteral("--barcode") << barcode;
    check.start(QStringLiteral(ZOLVEK_CHECK_PROGRAM), args << folder.path());
    QVERIFY(check.waitForFinished(60000));
    const QString out = QString::fromUtf8(check.readAllStandardOutput());
    for (const QString& line : lines) {
        if (line.startsWith(u'!'))
            QVERIFY2(!out.contains(line.mid(1)), qPrintable(line + QStringLiteral("\n---\n") + out));
        else
            QVERIFY2(out.contains(line), qPrintable(line + QStringLiteral("\n---\n") + out));
    }
    QVERIFY2(!out.contains(zolvek::testsupport::kKioskPassword), "the password is never printed");
    QCOMPARE(check.exitCode(), status);
}

} // namespace

void ServerCheckTest::check() {
    QFETCH(Kind, kind);
    QFETCH(QString, database);
    QFETCH(QString, password);
    QFETCH(QString, barcode);
    QFETCH(int, status);
    QFETCH(QStringList, lines);
    const auto found = servers_.find(kind);
    if (found == servers_.end())
        QSKIP("server not installed");
    verifyCheck(*found->second, database, password, barcode, status, lines);
}

void ServerCheckTest::serverFull_data() {
    QTest::addColumn<Kind>("kind");
    QTest::newRow("postgresql") << Kind::PostgreSql;
    QTest::newRow("mariadb") << Kind::MariaDb;
}

void ServerCheckTest::serverFull() {
    // A server that takes no more connections is named full, with max_connections as the fix.
    QFETCH(Kind, kind);
    const auto found = servers_.find(kind);
    if (found == servers_.end())
        QSKIP("server not installed");
    TestServer& server = *found->second;
    const QString where = QStringLiteral("127.0.0.1:%1").arg(server.port());
    const QStringList lines{"HATA  Sunucu " + where + " dolu: bağlantı sayısı sınırına ulaşılmış",
                            "max_connections", "!Sunucuya bağlanılamadı", "!dinliyor mu"};
    if (kind == Kind::PostgreSql) {
        // PostgreSQL answers a role's limit with the SQLSTATE of a full server (53300).
        QVERIFY2(server.run(QStringLiteral("ALTER ROLE kiosk CONNECTION LIMIT 0")), qPrintable(server.errorString()));
        verifyCheck(server, QStringLiteral("magaza"), zolvek::testsupport::kKioskPassword, QString(), 2, lines);
        QVERIFY(server.run(QStringLiteral("ALTER ROLE kiosk CONNECTION LIMIT -1")));
        return;
    }
    // The fewest connections MariaDB allows, all held by the kiosk user; the administrator has a
    // slot of its own to undo it.
    const platform::ServerUrlParse url =
        platform::parseServerUrl(server.url(zolvek::testsupport::kKioskUser, QStringLiteral("magaza")));
    QVERIFY(url.url);
    QVERIFY(server.run(QStringLiteral("SET GLOBAL max_connections = 10")));
    std::vector<std::unique_ptr<platform::ServerSource>> held;
    platform::DbError refused = platform::DbError::None;
    while (held.size() < 16 && refused == platform::DbError::None) {
        held.push_back(platform::makeServerSource(*url.url, zolvek::testsupport::kKioskPassword));
        refused = held.back()->connect(std::chrono::steady_clock::now() + platform::kLookupBudget);
    }
    if (refused == platform::DbError::ServerFull)
        verifyCheck(server, QStringLiteral("magaza"), zolvek::testsupport::kKioskPassword, QString(), 2, lines);
    held.clear();
    QVERIFY(server.run(QStringLiteral("SET GLOBAL max_connections = 151")));
    QCOMPARE(refused, platform::DbError::ServerFull);
}

// The test itself needs no display, as the program under test runs in its own process.
QTEST_GUILESS_MAIN(ServerCheckTest)
#include "tst_servercheck.moc"
