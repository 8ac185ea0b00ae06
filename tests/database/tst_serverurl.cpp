// Which ip= values name a database server, and how a server URL is read: what it must hold,
// what it may not (a password), and the options each server takes.

#include "serverurl.h"

#include <QTest>

using platform::ServerUrl;

// Lets the kind be a column of test data, which Qt Test stores through the meta-type system.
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
};

void ServerUrlTest::serverOrFile_data() {
    QTest::addColumn<QString>("location");
    QTest::addColumn<bool>("server");
    QTest::newRow("postgresql") << "postgresql://k@h/d" << true;
    QTest::newRow("mysql") << "mysql://k@h/d" << true;
    // Blanks around the value and the case of the scheme do not matter.
    QTest::newRow("mariadb, upper case, blanks") << "  MariaDB://k@h/d " << true;
    QTest::newRow("firebird") << "firebird://k@h/d" << true;
    // The colon after a drive letter must not be taken for the end of a scheme.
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
    // Port 0 in the expected values means that the URL names none; a written :0 is refused further
    // down.
    QTest::newRow("plain") << "postgresql://kiosk@db.magaza.lan/urunler" << pg << "kiosk" << "db.magaza.lan" << 0
                           << "urunler" << QStringList();
    QTest::newRow("port, options") << "postgresql://kiosk@10.0.0.5:6432/magaza?sslmode=verify-full&sslrootcert=/etc/zolvek/ca.pem"
                                   << pg << "kiosk" << "10.0.0.5" << 6432 << "magaza"
                                   << QStringList{"sslmode=verify-full", "sslrootcert=/etc/zolvek/ca.pem"};
    // The brackets keep the address's colons apart from the one before the port: [::1]:3307 gives
    // host ::1 and port 3307.
    QTest::newRow("IPv6") << "mysql://kiosk@[::1]:3307/magaza" << my << "kiosk" << "::1" << 3307 << "magaza"
                          << QStringList();
    // The URL must be split before it is decoded. %40 is an @ inside the user name, so decoding
    // first would put a second @ in front of the host.
    QTest::newRow("encoded user and database") << "mariadb://d%C3%BCkkan%40sube@h/ma%C4%9Faza?ssl-mode=REQUIRED"
                                               << my << QString::fromUtf8("dükkan@sube") << "h" << 0
                                               << QString::fromUtf8("mağaza") << QStringList{"ssl-mode=REQUIRED"};
    // An empty host is allowed here and stands for the local socket, but the user and the @ are
    // still needed.
    QTest::newRow("local socket") << "postgresql://kiosk@/magaza" << pg << "kiosk" << "" << 0 << "magaza"
                                  << QStringList();
    const auto fb = ServerUrl::Kind::Firebird;
    QTest::newRow("firebird: an alias") << "firebird://kiosk@kasa-pc/dukkan" << fb << "kiosk" << "kasa-pc" << 0
                                        << "dukkan" << QStringList();
    // The first slash after the port only separates, and the rest is the database. So //var/lib
    // gives /var/lib, while /C:/SATIS in the next row gives C:/SATIS with no slash in front.
    QTest::newRow("firebird: a server path, charset")
        << "firebird://kiosk@10.0.0.7:3051//var/lib/firebird/dukkan.fdb?charset=WIN1254" << fb << "kiosk"
        << "10.0.0.7" << 3051 << "/var/lib/firebird/dukkan.fdb" << QStringList{"charset=WIN1254"};
    QTest::newRow("firebird: a Windows server's path") << "firebird://SATIS@kasa/C:/SATIS/DUKKAN.FDB" << fb << "SATIS"
                                                       << "kasa" << 0 << "C:/SATIS/DUKKAN.FDB" << QStringList();
}

void ServerUrlTest::parsed() {
    QFETCH(QString, text);
    const platform::ServerUrlParse parse = platform::parseServerUrl(text);
    // Returns on failure with the parser's message, before parse.url is dereferenced below.
    QVERIFY2(parse.url, qPrintable(parse.error));
    QTEST(parse.url->kind, "kind");
    QTEST(parse.url->user, "user");
    QTEST(parse.url->host, "host");
    QTEST(parse.url->port, "port");
    QTEST(parse.url->database, "database");
    // Joined as name=value so that a mismatch prints readable text.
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
    // The password is refused as an option too, for either kind of server, and not only after the
    // user's name.
    QTest::newRow("password as an option") << "postgresql://kiosk@h/d?password=gizli";
    QTest::newRow("password as a MariaDB option") << "mysql://kiosk@h/d?password=gizli";
    QTest::newRow("no user") << "postgresql://h/d";
    // A missing path and a bare slash are both refused, so a parsed URL has a database name.
    QTest::newRow("no database") << "postgresql://kiosk@h";
    QTest::newRow("empty database") << "postgresql://kiosk@h/";
    QTest::newRow("port 0") << "postgresql://kiosk@h:0/d";
    // 65535 is the highest TCP port, so 65536 is the first value too large.
    QTest::newRow("port too large") << "postgresql://kiosk@h:65536/d";
    QTest::newRow("port not a number") << "postgresql://kiosk@h:x/d";
    // An unknown name is an error and is not skipped: otherwise a mistyped sslmode would quietly
    // lose the encryption that was asked for.
    QTest::newRow("unknown option") << "postgresql://kiosk@h/d?sslmod=require";
    // Options belong to a kind: sslmode is for PostgreSQL, while MariaDB takes ssl-mode.
    QTest::newRow("libpq option on MariaDB") << "mysql://kiosk@h/d?sslmode=require";
    QTest::newRow("option that reads a password file") << "postgresql://kiosk@h/d?passfile=/root/.pgpass";
    QTest::newRow("option without a value") << "postgresql://kiosk@h/d?sslmode";
    // libpq reads a comma as a list of hosts to try in turn; here a URL names one server.
    QTest::newRow("host with a comma") << "postgresql://kiosk@a,b/d";
    // An escape needs two hex digits, and %4 has one.
    QTest::newRow("broken escape") << "postgresql://kiosk@h/d%4";
    QTest::newRow("unclosed IPv6") << "postgresql://kiosk@[::1/d";
    // The double slash that gives Firebird an absolute path is refused here, where the database is
    // a name and not a file.
    QTest::newRow("a path on PostgreSQL") << "postgresql://kiosk@h//var/d";
    // The empty host that means a socket for PostgreSQL is not accepted for Firebird.
    QTest::newRow("firebird without a host") << "firebird://kiosk@/dukkan";
    // The value is checked as well as the name: WIN1254 passes above, KOI8R does not.
    QTest::newRow("firebird: unknown charset") << "firebird://kiosk@h/d?charset=KOI8R";
    QTest::newRow("firebird: libpq option") << "firebird://kiosk@h/d?sslmode=require";
    QTest::newRow("firebird: password option") << "firebird://kiosk@h/d?password=x";
}

void ServerUrlTest::refused() {
    QFETCH(QString, text);
    const platform::ServerUrlParse parse = platform::parseServerUrl(text);
    QVERIFY(!parse.url);
    // Any message will do, so a new row should be valid in all but the point it names, or it may
    // be refused for another reason.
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
    QTest::newRow("LAN address") << "192.168.1.10" << false;
    QTest::newRow("name") << "db.magaza.lan" << false;
}

void ServerUrlTest::thisPc() {
    QFETCH(QString, host);
    QFETCH(bool, local);
    QCOMPARE(platform::isThisPc(host), local);
}

// No QCoreApplication is created, so what is tested here must work without an event loop or
// application paths.
QTEST_APPLESS_MAIN(ServerUrlTest)
#include "tst_serverurl.moc"
