// Which ip= values name a database server, and how a server URL is read: what it must hold,
// what it may not (a password), and the options each server takes.

#include "servertls.h"
#include "serverurl.h"

#include <QTest>

using platform::ServerUrl;

Q_DECLARE_METATYPE(ServerUrl::Kind)

class ServerUrlTest : public QObject {
    Q_OBJECT
private slots:
    void serverOrFile_data();
    void serverOrFile();
    void parsed_data();
    void parsed();
    void refused_data();
    void refused();
    void thisPc_data();
    void thisPc();
    void tlsModes_data();
    void tlsModes();
    void tlsDefaults_data();
    void tlsDefaults();
};

void ServerUrlTest::serverOrFile_data() {
    QTest::addColumn<QString>("location");
    QTest::addColumn<bool>("server");
    QTest::newRow("postgresql") << "postgresql://k@h/d" << true;
    QTest::newRow("mysql") << "mysql://k@h/d" << true;
    QTest::newRow("mariadb, upper case, blanks") << "  MariaDB://k@h/d " << true;
    QTest::newRow("firebird") << "firebird://k@h/d" << true;
    QTest::newRow("Windows path") << "C:\\\\dukkan\\\\urunler.mdb" << false;
    QTest::newRow("share") << "\\\\\\\\sunucu\\\\paylasim\\\\urunler.mdb" << false;
    QTest::newRow("Linux path") << "/srv/urunler.mdb" << false;
    QTest::newRow("file named like a scheme") << "postgresql.mdb" << false;
    QTest::newRow("other scheme") << "postgres://k@h/d" << false;
    QTest::newRow("empty") << "" << false;
}

void ServerUrlTest::serverOrFile() {
    QFETCH(QString, location);
    QFETCH(bool, server);
    QCOMPARE(platform::isServerUrl(location), server);
}

void ServerUrlTest::parsed_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<ServerUrl::Kind>("kind");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("port");
    QTest::addColumn<QString>("database");
    QTest::addColumn<QStringList>("options"); // name=value, decoded
    const auto pg = ServerUrl::Kind::PostgreSql;
    const auto my = ServerUrl::Kind::MariaDb;
    QTest::newRow("plain") << "postgresql://kiosk@db.magaza.lan/urunler" << pg << "kiosk" << "db.magaza.lan" << 0
                           << "urunler" << QStringList();
    QTest::newRow("port, options") << "postgresql://kiosk@10.0.0.5:6432/magaza?sslmode=verify-full&sslrootcert=/etc/zolvek/ca.pem"
                                   << pg << "kiosk" << "10.0.0.5" << 6432 << "magaza"
                                   << QStringList{"sslmode=verify-full", "sslrootcert=/etc/zolvek/ca.pem"};
    QTest::newRow("IPv6") << "mysql://kiosk@[::1]:3307/magaza" << my << "kiosk" << "::1" << 3307 << "magaza"
                          << QStringList();
    QTest::newRow("encoded user and database") << "mariadb://d%C3%BCkkan%40sube@h/ma%C4%9Faza?ssl-mode=REQUIRED"
                                               << my << QString::fromUtf8("dükkan@sube") << "h" << 0
                                               << QString::fromUtf8("mağaza") << QStringList{"ssl-mode=REQUIRED"};
    QTest::newRow("local socket") << "postgresql://kiosk@/magaza" << pg << "kiosk" << "" << 0 << "magaza"
                                  << QStringList();
    const auto fb = ServerUrl::Kind::Firebird;
    QTest::newRow("firebird: an alias") << "firebird://kiosk@kasa-pc/dukkan" << fb << "kiosk" << "kasa-pc" << 0
                                        << "dukkan" << QStringList();
    QTest::newRow("firebird: a server path, charset")
        << "firebird://kiosk@10.0.0.7:3051//var/lib/firebird/dukkan.fdb?charset=WIN1254" << fb << "kiosk"
        << "10.0.0.7" << 3051 << "/var/lib/firebird/dukkan.fdb" << QStringList{"charset=WIN1254"};
    QTest::newRow("firebird: a Windows server's path") << "firebird://SATIS@kasa/C:/SATIS/DUKKAN.FDB" << fb << "SATIS"
                                                       << "kasa" << 0 << "C:/SATIS/DUKKAN.FDB" << QStringList();
}

void ServerUrlTest::parsed() {
    QFETCH(QString, text);
    const platform::ServerUrlParse parse = platform::parseServerUrl(text);
    QVERIFY2(parse.url, qPrintable(parse.error));
    QTEST(parse.url->kind, "kind");
    QTEST(parse.url->user, "user");
    QTEST(parse.url->host, "host");
    QTEST(parse.url->port, "port");
    QTEST(parse.url->database, "database");
    QStringList options;
    for (const auto& [name, value] : parse.url->options)
        options << name + QLatin1Char('=') + value;
    QTEST(options, "options");
    // Shown to the installer the same way again.
    QCOMPARE(platform::parseServerUrl(parse.url->displayText()).url->displayText(), parse.url->displayText());
}

void ServerUrlTest::refused_data() {
    QTest::addColumn<QString>("text");
    QTest::newRow("password in the user part") << "postgresql://kiosk:gizli@h/d";
    QTest::newRow("password as an option") << "postgresql://kiosk@h/d?password=gizli";
    QTest::newRow("password as a MariaDB option") << "mysql://kiosk@h/d?password=gizli";
    QTest::newRow("no user") << "postgresql://h/d";
    QTest::newRow("no database") << "postgresql://kiosk@h";
    QTest::newRow("empty database") << "postgresql://kiosk@h/";
    QTest::newRow("port 0") << "postgresql://kiosk@h:0/d";
    QTest::newRow("port too large") << "postgresql://kiosk@h:65536/d";
    QTest::newRow("port not a number") << "postgresql://kiosk@h:x/d";
    QTest::newRow("unknown option") << "postgresql://kiosk@h/d?sslmod=require";
    QTest::newRow("libpq option on MariaDB") << "mysql://kiosk@h/d?sslmode=require";
    QTest::newRow("option that reads a password file") << "postgresql://kiosk@h/d?passfile=/root/.pgpass";
    QTest::newRow("option without a value") << "postgresql://kiosk@h/d?sslmode";
    QTest::newRow("host with a comma") << "postgresql://kiosk@a,b/d";
    QTest::newRow("broken escape") << "postgresql://kiosk@h/d%4";
    QTest::newRow("unclosed IPv6") << "postgresql://kiosk@[::1/d";
    // What the libraries, which read C strings, would see otherwise: a value cut at a NUL.
    QTest::newRow("NUL in a mode") << "postgresql://kiosk@h/d?sslmode=disable%00verify-full";
    QTest::newRow("NUL in the user") << "postgresql://kiosk%00evil@h/d";
    QTest::newRow("NUL in the database") << "mysql://kiosk@h/d%00x";
    QTest::newRow("NUL as it is") << QStringLiteral("mysql://kiosk@[::1") + QChar(u'\0') + QStringLiteral("x]/d");
    QTest::newRow("escape of a sign") << "postgresql://kiosk@h/d%-1";
    QTest::newRow("escape of a plus") << "postgresql://kiosk@h/d%+1";
    QTest::newRow("escape of a blank") << "postgresql://kiosk@h/d% 1";
    QTest::newRow("escape, one digit at the end") << "postgresql://kiosk@h/d?sslmode=require%4";
    QTest::newRow("escape that is not UTF-8") << "postgresql://kiosk%FF@h/d";
    QTest::newRow("repeated option") << "postgresql://kiosk@h/d?sslmode=verify-full&sslmode=disable";
    QTest::newRow("repeated MariaDB option") << "mysql://kiosk@h/d?ssl-ca=/a.pem&ssl-ca=/b.pem";
    QTest::newRow("sslmode misspelt") << "postgresql://kiosk@h/d?sslmode=verify_full";
    QTest::newRow("sslmode in capitals") << "postgresql://kiosk@h/d?sslmode=REQUIRE";
    QTest::newRow("sslmode empty") << "postgresql://kiosk@h/d?sslmode=";
    QTest::newRow("ssl-mode misspelt") << "mysql://kiosk@h/d?ssl-mode=VERIFY-IDENTITY";
    QTest::newRow("ssl-mode PREFERRED") << "mysql://kiosk@h/d?ssl-mode=PREFERRED";
    QTest::newRow("ssl-mode empty") << "mysql://kiosk@h/d?ssl-mode=";
    QTest::newRow("a path on PostgreSQL") << "postgresql://kiosk@h//var/d";
    QTest::newRow("firebird without a host") << "firebird://kiosk@/dukkan";
    QTest::newRow("firebird: unknown charset") << "firebird://kiosk@h/d?charset=KOI8R";
    QTest::newRow("firebird: libpq option") << "firebird://kiosk@h/d?sslmode=require";
    QTest::newRow("firebird: password option") << "firebird://kiosk@h/d?password=x";
}

void ServerUrlTest::refused() {
    QFETCH(QString, text);
    const platform::ServerUrlParse parse = platform::parseServerUrl(text);
    QVERIFY(!parse.url);
    QVERIFY(!parse.error.isEmpty());
}

void ServerUrlTest::thisPc_data() {
    QTest::addColumn<QString>("host");
    QTest::addColumn<bool>("local");
    QTest::newRow("socket") << "" << true;
    QTest::newRow("localhost") << "LocalHost" << true;
    QTest::newRow("127.0.0.1") << "127.0.0.1" << true;
    QTest::newRow("127.1.2.3") << "127.1.2.3" << true;
    QTest::newRow("::1") << "::1" << true;
    QTest::newRow("IPv4 loopback as IPv6") << "::ffff:127.0.0.1" << true;
    QTest::newRow("IPv4 LAN address as IPv6") << "::ffff:192.168.1.10" << false;
    QTest::newRow("LAN address") << "192.168.1.10" << false;
    QTest::newRow("name") << "db.magaza.lan" << false;
}

void ServerUrlTest::thisPc() {
    QFETCH(QString, host);
    QFETCH(bool, local);
    QCOMPARE(platform::isThisPc(host), local);
}

// Every mode each server documents is taken, in the letter case it takes; the level it gives.
void ServerUrlTest::tlsModes_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("level");
    QTest::addColumn<bool>("risky"); // tlsRisk says something for the LAN host
    const int none = int(platform::TlsLevel::None), ifOffered = int(platform::TlsLevel::IfOffered),
              unverified = int(platform::TlsLevel::Unverified), verified = int(platform::TlsLevel::Verified);
    const QString pg = QStringLiteral("postgresql://k@192.168.1.10/d?sslmode=");
    const QString my = QStringLiteral("mysql://k@192.168.1.10/d?ssl-mode=");
    QTest::newRow("disable") << pg + "disable" << none << true;
    QTest::newRow("allow") << pg + "allow" << ifOffered << true;
    QTest::newRow("prefer") << pg + "prefer" << ifOffered << true;
    QTest::newRow("require") << pg + "require" << unverified << true;
    QTest::newRow("verify-ca") << pg + "verify-ca" << verified << false;
    QTest::newRow("verify-full") << pg + "verify-full" << verified << false;
    QTest::newRow("DISABLED") << my + "DISABLED" << none << true;
    QTest::newRow("REQUIRED") << my + "REQUIRED" << unverified << true;
    QTest::newRow("required") << my + "required" << unverified << true;
    QTest::newRow("VERIFY_CA") << my + "VERIFY_CA" << verified << false;
    QTest::newRow("VERIFY_IDENTITY") << my + "VERIFY_IDENTITY" << verified << false;
    QTest::newRow("Verify_Identity") << my + "Verify_Identity" << verified << false;
}

void ServerUrlTest::tlsModes() {
    QFETCH(QString, text);
    QFETCH(int, level);
    QFETCH(bool, risky);
    const platform::ServerUrlParse parse = platform::parseServerUrl(text);
    QVERIFY2(parse.url, qPrintable(parse.error));
    const platform::TlsSetting setting = platform::tlsSetting(*parse.url);
    QCOMPARE(int(setting.level), level);
    QVERIFY(setting.written);
    QCOMPARE(!platform::tlsRisk(*parse.url, setting).isEmpty(), risky);
}

// A URL without a mode: verified against the URL's CA or the system's store for a host on the
// network, the library's own default for this PC.
void ServerUrlTest::tlsDefaults_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("caFile");
    const QString system = QString::fromLatin1(platform::kSystemCaFile);
    QTest::newRow("PostgreSQL on the LAN") << "postgresql://k@192.168.1.10/d" << "verify-full" << system;
    QTest::newRow("PostgreSQL by name") << "postgresql://k@db.magaza.lan/d" << "verify-full" << system;
    QTest::newRow("PostgreSQL, the URL's CA") << "postgresql://k@db/d?sslrootcert=/etc/zolvek/ca.pem" << "verify-full"
                                              << "/etc/zolvek/ca.pem";
    QTest::newRow("PostgreSQL, verify-ca without a CA") << "postgresql://k@db/d?sslmode=verify-ca" << "verify-ca" << "";
    QTest::newRow("PostgreSQL on this PC") << "postgresql://k@127.0.0.1/d" << "prefer" << "";
    QTest::newRow("PostgreSQL on the socket") << "postgresql://k@/d" << "prefer" << "";
    QTest::newRow("MariaDB on the LAN") << "mysql://k@192.168.1.10/d" << "VERIFY_IDENTITY" << system;
    QTest::newRow("MariaDB, the URL's CA") << "mysql://k@db/d?ssl-ca=/etc/zolvek/ca.pem" << "VERIFY_IDENTITY"
                                           << "/etc/zolvek/ca.pem";
    QTest::newRow("MariaDB on this PC") << "mysql://k@localhost/d" << "" << "";
}

void ServerUrlTest::tlsDefaults() {
    QFETCH(QString, text);
    const platform::ServerUrlParse parse = platform::parseServerUrl(text);
    QVERIFY2(parse.url, qPrintable(parse.error));
    const platform::TlsSetting setting = platform::tlsSetting(*parse.url);
    QTEST(setting.mode, "mode");
    QTEST(setting.caFile, "caFile");
}

QTEST_APPLESS_MAIN(ServerUrlTest)
#include "tst_serverurl.moc"
