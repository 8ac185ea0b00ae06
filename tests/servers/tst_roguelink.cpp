// Someone on the shop's network answering in the database server's place (tests/support's rogue
// server, on an address of this PC that is not a loopback one): for each URL form the README
// names and each weaker one, whether the window's connection and zolvek-check hand it the
// password, and what zolvek-check says. The password reaches the rogue only where the URL writes
// the risk out; on MariaDB not even then.

#include "rogueserver.h"
#include "serverfixture.h"
#include "keptsource.h"
#include "serversource.h"
#include "serverurl.h"
#include "tempprogramfolder.h"

#include <QProcess>
#include <QTest>

using zolvek::testsupport::RogueServer;
using zolvek::testsupport::TempProgramFolder;

Q_DECLARE_METATYPE(RogueServer::Kind)
Q_DECLARE_METATYPE(RogueServer::Tls)

class RogueLinkTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void rogue_data();
    void rogue();

private:
    QTemporaryDir folder_;
    QString address_;
    QString authority_;
};

void RogueLinkTest::initTestCase() {
    address_ = RogueServer::networkAddress();
    if (address_.isEmpty())
        QSKIP("this PC has no network address other than loopback");
    authority_ = RogueServer::makeAuthorityFile(folder_.path());
    QVERIFY(!authority_.isEmpty());
}

void RogueLinkTest::rogue_data() {
    QTest::addColumn<RogueServer::Kind>("kind");
    QTest::addColumn<RogueServer::Tls>("tls");
    QTest::addColumn<QString>("options"); // {ca}: the shop's own authority file
    QTest::addColumn<bool>("leaks");      // whether the rogue gets the password
    QTest::addColumn<int>("status");      // zolvek-check's exit status
    QTest::addColumn<QStringList>("lines");
    using K = RogueServer::Kind;
    using T = RogueServer::Tls;
    const QString tlsFailed = QStringLiteral("HATA  TLS bağlantısı kurulamadı");
    const QString unverified = QStringLiteral("UYARI Bağlantı şifreli ama sunucunun sertifikası denetlenmiyor");
    const QString ifOffered = QStringLiteral("UYARI TLS yalnızca sunulursa kullanılıyor");
    const QString clear = QStringLiteral("UYARI Bağlantı şifrelenmiyor");
    for (const T tls : {T::None, T::SelfSigned}) {
        const bool offered = tls == T::SelfSigned;
        const QByteArray t = offered ? "rogue offers TLS" : "rogue without TLS";
        // PostgreSQL: the README's form, the default, and each weaker mode written out.
        QTest::addRow("postgresql, %s: verify-full with the shop's CA", t.constData())
            << K::PostgreSql << tls << "?sslmode=verify-full&sslrootcert={ca}" << false << 2 << QStringList{tlsFailed};
        QTest::addRow("postgresql, %s: no sslmode", t.constData())
            << K::PostgreSql << tls << "" << false << 2 << QStringList{tlsFailed, "sslmode=disable"};
        QTest::addRow("postgresql, %s: verify-ca with the shop's CA", t.constData())
            << K::PostgreSql << tls << "?sslmode=verify-ca&sslrootcert={ca}" << false << 2 << QStringList{tlsFailed};
        QTest::addRow("postgresql, %s: verify-ca without a CA file", t.constData())
            << K::PostgreSql << tls << "?sslmode=verify-ca" << false << 2 << QStringList{tlsFailed};
        QTest::addRow("postgresql, %s: require", t.constData())
            << K::PostgreSql << tls << "?sslmode=require" << offered << (offered ? 3 : 2) << QStringList{unverified};
        QTest::addRow("postgresql, %s: prefer", t.constData())
            << K::PostgreSql << tls << "?sslmode=prefer" << true << 3 << QStringList{ifOffered};
        QTest::addRow("postgresql, %s: allow", t.constData())
            << K::PostgreSql << tls << "?sslmode=allow" << true << 3 << QStringList{ifOffered};
        QTest::addRow("postgresql, %s: disable", t.constData())
            << K::PostgreSql << tls << "?sslmode=disable" << true << 3 << QStringList{clear};
        // MariaDB never gives the password as it is.
        QTest::addRow("mariadb, %s: VERIFY_IDENTITY with the shop's CA", t.constData())
            << K::MariaDb << tls << "?ssl-mode=VERIFY_IDENTITY&ssl-ca={ca}" << false << 2 << QStringList{tlsFailed};
        QTest::addRow("mariadb, %s: no ssl-mode", t.constData())
            << K::MariaDb << tls << "" << false << 2 << QStringList{tlsFailed, "ssl-mode=DISABLED"};
        QTest::addRow("mariadb, %s: VERIFY_CA with the shop's CA", t.constData())
            << K::MariaDb << tls << "?ssl-mode=VERIFY_CA&ssl-ca={ca}" << false << 2 << QStringList{tlsFailed};
        QTest::addRow("mariadb, %s: REQUIRED", t.constData())
            << K::MariaDb << tls << "?ssl-mode=REQUIRED" << false << 2 << QStringList{unverified};
        QTest::addRow("mariadb, %s: DISABLED", t.constData())
            << K::MariaDb << tls << "?ssl-mode=DISABLED" << false << 2 << QStringList{clear};
    }
    // Values outside the documented set never reach the network.
    for (const char* mode : {"PREFERRED", "VERIFY-IDENTITY", "", "verify_identity%00"})
        QTest::addRow("mariadb: ssl-mode=%s", mode)
            << K::MariaDb << T::None << QStringLiteral("?ssl-mode=") + QLatin1String(mode) << false << 2
            << QStringList{"HATA  ip= adresi okunamadı"};
    QTest::addRow("postgresql: sslmode=disable%%00verify-full")
        << K::PostgreSql << T::None << "?sslmode=disable%00verify-full" << false << 2
        << QStringList{"HATA  ip= adresi okunamadı"};
}

void RogueLinkTest::rogue() {
    QFETCH(RogueServer::Kind, kind);
    QFETCH(RogueServer::Tls, tls);
    QFETCH(QString, options);
    QFETCH(bool, leaks);
    QFETCH(int, status);
    QFETCH(QStringList, lines);
    RogueServer rogue(kind, tls, address_);
    QVERIFY2(rogue.listening(), qPrintable(rogue.errorString()));
    const QString url = QStringLiteral("%1://kiosk@%2:%3/magaza%4")
                            .arg(kind == RogueServer::Kind::PostgreSql ? "postgresql" : "mysql", address_)
                            .arg(rogue.port())
                            .arg(QString(options).replace(QStringLiteral("{ca}"), authority_));
    const QString password = zolvek::testsupport::kKioskPassword;

    // The window's connection.
    const platform::ServerUrlParse parsed = platform::parseServerUrl(url);
    if (parsed.url) {
        const auto source = platform::makeServerSource(*parsed.url, password);
        QVERIFY(source->connect(std::chrono::steady_clock::now() + platform::kLookupBudget) != platform::DbError::None);
    }
    // zolvek-check's.
    TempProgramFolder folder;
    QVERIFY(folder.writeSettings(url));
    QVERIFY(folder.writePasswordSetting(password));
    QProcess check;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("tr_TR.UTF-8"));
    check.setProcessEnvironment(environment);
    check.start(QStringLiteral(ZOLVEK_CHECK_PROGRAM), {folder.path()});
    QVERIFY(check.waitForFinished(60000));
    const QString out = QString::fromUtf8(check.readAllStandardOutput());

    // allow and prefer try twice, once with TLS and once without.
    const QStringList given = rogue.passwords();
    QCOMPARE(given.isEmpty(), !leaks);
    for (const QString& got : given)
        QCOMPARE(got, password);
    if (!parsed.url)
        QCOMPARE(rogue.connections(), 0);
    for (const QString& line : lines)
        QVERIFY2(out.contains(line), qPrintable(line + QStringLiteral("\n---\n") + out));
    // What the rogue says is shown, escaped: it makes no line of its own, sends no escape code.
    QVERIFY2(!out.contains(QChar(0x1B)), qPrintable(out));
    QVERIFY2(!out.contains(QStringLiteral("\n  tamam Bağlantı şifreli")), qPrintable(out));
    if (leaks && kind == RogueServer::Kind::PostgreSql)
        QVERIFY2(out.contains(QStringLiteral("\\x0A  tamam Bağlantı şifreli (TLS: TLSv1.3)\\x1B[2J")), qPrintable(out));
    QCOMPARE(check.exitCode(), status);
}

QTEST_GUILESS_MAIN(RogueLinkTest)
#include "tst_roguelink.moc"
