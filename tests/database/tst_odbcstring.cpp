// How ip=odbc:STRING is read: braced values kept whole, what a string may not hold (a password,
// SaveFile=), the password added from QEL.key so that no sign in it can end its value, and
// what the installer's messages learn from the string.

#include "odbcstring.h"
#include "serverurl.h"

#include <QTest>

// Qt Test pairs each slot with the function of the same name plus _data and runs the slot once per
// row. QFETCH and QTEST find a column by its name, so a name passed to addColumn must be changed
// in both places. The slots share no state.
class OdbcStringTest : public QObject {
    Q_OBJECT
private slots:
    void parsed_data();
    void parsed();
    void refused_data();
    void refused();
    void passwordAdded_data();
    void passwordAdded();
    void location();
    void asksForTls_data();
    void asksForTls();
};

void OdbcStringTest::parsed_data() {
    QTest::addColumn<QString>("text");
    // The whole list is compared, so the order and the number of attributes count as well as their
    // text.
    QTest::addColumn<QStringList>("attributes"); // key|value
    QTest::newRow("a DSN") << "DSN=satis" << QStringList{"DSN|satis"};
    // Blanks around keys and values go, and the lone blank after the last ; makes no attribute:
    // seven parts, the last of them blank, give six pairs.
    QTest::newRow("FreeTDS, blanks and a trailing ;")
        << " Driver = FreeTDS ; Server=kasa;Port=1433;Database=SATIS;UID=kiosk;TDS_Version=7.4; "
        << QStringList{"Driver|FreeTDS", "Server|kasa", "Port|1433",
                       "Database|SATIS", "UID|kiosk",   "TDS_Version|7.4"};
    // Within braces ; and = are ordinary characters, and }} stands for one }. So {a=b}}c} reads as
    // a=b}c: the doubled brace is kept once and the single one ends the value.
    QTest::newRow("braced values keep ; = and doubled }")
        << "Driver={ODBC Driver 18 for SQL Server};Server={kasa;1};App={a=b}}c};UID=k"
        << QStringList{"Driver|ODBC Driver 18 for SQL Server", "Server|kasa;1", "App|a=b}c", "UID|k"};
    // Only the first = divides key from value; later ones belong to the value.
    QTest::newRow("a value holding =") << "Driver=X;Options=a=b" << QStringList{"Driver|X", "Options|a=b"};
    QTest::newRow("Turkish letters") << "DSN=mağaza;Database=ŞUBE"
                                     << QStringList{"DSN|mağaza", "Database|ŞUBE"};
}

void OdbcStringTest::parsed() {
    QFETCH(QString, text);
    QFETCH(QStringList, attributes);
    const platform::OdbcStringParse parse = platform::parseOdbcString(text);
    // On failure QVERIFY2 returns at once with the parser's message, so the loop below does not
    // dereference a missing list.
    QVERIFY2(parse.attributes, qPrintable(parse.error));
    QStringList got;
    for (const platform::OdbcAttribute& a : *parse.attributes)
        got << a.key + QLatin1Char('|') + a.value;
    QCOMPARE(got, attributes);
}

void OdbcStringTest::refused_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("reason"); // a part of the message
    QTest::newRow("PWD=") << "DSN=satis;PWD=gizli"
                          << "parola";
    // The key is matched in any case, and the ; inside the braces does not split the value.
    QTest::newRow("pwd= braced, any case") << "DSN=satis;pwd={a;b}"
                                           << "parola";
    QTest::newRow("Password=") << "Driver=FreeTDS;Server=k;Password=x"
                               << "parola";
    // The value {x} ends at its brace, so PWD after it must be found as a key of its own.
    QTest::newRow("PWD= hidden behind a braced value") << "Driver=FreeTDS;App={x};PWD=y"
                                                       << "parola";
    QTest::newRow("SaveFile=") << "Driver=FreeTDS;SaveFile=/tmp/x.dsn"
                               << "SaveFile";
    // A server and a user are not enough: the ODBC driver manager needs a data source or a driver
    // name to know what to load.
    QTest::newRow("no DSN or driver") << "Server=kasa;UID=kiosk"
                                      << "DSN= ya da Driver=";
    QTest::newRow("empty") << ""
                           << "DSN= ya da Driver=";
    // With no closing brace, ;Server=k would be swallowed into the driver's name, so the string is
    // refused instead of being read to its end.
    QTest::newRow("brace not closed") << "Driver={FreeTDS;Server=k"
                                      << "kapanmıyor";
    QTest::newRow("text after the closing brace") << "Driver={FreeTDS}x;Server=k"
                                                  << "ayracından sonra";
    QTest::newRow("a brace inside a plain value") << "Driver=Free}TDS"
                                                  << "ayraç";
    QTest::newRow("a part without =") << "DSN=satis;kiosk"
                                      << "ANAHTAR=DEĞER";
    // An empty key is refused even though a valid DSN follows it.
    QTest::newRow("no key") << "=x;DSN=satis"
                            << "anahtar";
}

void OdbcStringTest::refused() {
    QFETCH(QString, text);
    QFETCH(QString, reason);
    const platform::OdbcStringParse parse = platform::parseOdbcString(text);
    QVERIFY(!parse.attributes);
    // Only a fragment is looked for, so a message may be reworded as long as the words in the
    // reason column stay in it.
    QVERIFY2(parse.error.contains(reason), qPrintable(parse.error));
    // The same through ip=: refused as a URL with a password is, the reason kept.
    const platform::ServerUrlParse url = platform::parseServerUrl(QStringLiteral("odbc:") + text);
    QVERIFY(!url.url);
    QCOMPARE(url.error, parse.error);
}

void OdbcStringTest::passwordAdded_data() {
    QTest::addColumn<QString>("password");
    QTest::newRow("plain") << "gizli";
    QTest::newRow("empty") << "";
    // For this to read back whole, each } must be written twice: {a}}b;c={d}}}, where the last
    // three braces are one doubled } and the one that closes the value.
    QTest::newRow("; = { }") << "a}b;c={d}";
    // Were the } after x left single, it would close the value, and ;UID=sa would be read as a
    // second user.
    QTest::newRow("one that would smuggle in UID=") << "x};UID=sa;PWD={y";
    QTest::newRow("Turkish and blanks") << " şifre İı ";
}

void OdbcStringTest::passwordAdded() {
    // Read back as the driver reads it: the string's own attributes, then PWD with the password
    // whole, and nothing else.
    QFETCH(QString, password);
    const QString connection = QStringLiteral("Driver={FreeTDS};Server=kasa;UID=kiosk");
    const QString text = platform::odbcStringWithPassword(connection, password);
    // This also fixes the prefix that the slice below relies on: ;PWD={ is 6 characters long, so
    // mid() starts at the password's first character and keeps the closing brace.
    QVERIFY(text.startsWith(connection + QStringLiteral(";PWD={")));
    // parseOdbcString refuses PWD=, so the attributes are read from a copy whose PWD is renamed.
    const platform::OdbcStringParse parse =
        platform::parseOdbcString(connection + QStringLiteral(";P={") + text.mid(connection.size() + 6));
    QVERIFY2(parse.attributes, qPrintable(parse.error));
    // Driver, Server and UID from the connection plus the renamed P. A password that ended its
    // value early would change this count or the last value.
    QCOMPARE(parse.attributes->size(), std::size_t(4));
    QCOMPARE(parse.attributes->back().key, QStringLiteral("P"));
    QCOMPARE(parse.attributes->back().value, password);
    // Lower-case uid finds UID, so the lookup ignores case.
    QCOMPARE(platform::odbcAttribute(*parse.attributes, u"uid"),
             std::optional<QString>(QStringLiteral("kiosk")));
}

void OdbcStringTest::location() {
    QVERIFY(platform::isServerUrl(QStringLiteral("  ODBC:DSN=satis")));
    QVERIFY(!platform::isServerUrl(QStringLiteral("odbc.mdb")));
    // The host is what remains of tcp:kasa\SQLEXPRESS,1433 without the protocol, the instance and
    // the port. Port= repeats 1433, so both places agree.
    const platform::ServerUrlParse parse = platform::parseServerUrl(QStringLiteral(
        "odbc:Driver=FreeTDS;Server=tcp:kasa\\SQLEXPRESS,1433;Port=1433;Database=SATIS;UID=kiosk"));
    QVERIFY2(parse.url, qPrintable(parse.error));
    QCOMPARE(parse.url->kind, platform::ServerUrl::Kind::Odbc);
    QCOMPARE(parse.url->user, QStringLiteral("kiosk"));
    QCOMPARE(parse.url->host, QStringLiteral("kasa"));
    QCOMPARE(parse.url->port, 1433);
    QCOMPARE(parse.url->database, QStringLiteral("SATIS"));
    // Shortening the host for the messages must not touch the string itself, which is shown as it
    // was written.
    QCOMPARE(parse.url->displayText(),
             QStringLiteral(
                 "odbc:Driver=FreeTDS;Server=tcp:kasa\\SQLEXPRESS,1433;Port=1433;Database=SATIS;UID=kiosk"));
}

void OdbcStringTest::asksForTls_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("asks");
    QTest::newRow("Microsoft's Encrypt=yes") << "Driver=X;Encrypt=yes" << true;
    QTest::newRow("Microsoft's Encrypt=strict") << "Driver=X;Encrypt=Strict" << true;
    QTest::newRow("Microsoft's Encrypt=no") << "Driver=X;Encrypt=no" << false;
    QTest::newRow("FreeTDS's Encryption=require") << "Driver=FreeTDS;Encryption=require" << true;
    // With request, as with prefer below, the driver may go on unencrypted when the server offers
    // no TLS, so only settings that insist on it count as asking.
    QTest::newRow("FreeTDS's Encryption=request") << "Driver=FreeTDS;Encryption=request" << false;
    QTest::newRow("PostgreSQL's SSLmode=verify-full") << "Driver=X;sslmode=verify-full" << true;
    QTest::newRow("PostgreSQL's SSLmode=prefer") << "Driver=X;SSLmode=prefer" << false;
    QTest::newRow("MariaDB's FORCETLS=1") << "Driver=X;FORCETLS=1" << true;
    // A data source may set encryption in its own configuration; false means only that the string
    // does not ask for it.
    QTest::newRow("nothing said") << "DSN=satis" << false;
}

void OdbcStringTest::asksForTls() {
    QFETCH(QString, text);
    QTEST(platform::odbcStringAsksForTls(text), "asks");
}

QTEST_GUILESS_MAIN(OdbcStringTest)
#include "tst_odbcstring.moc"
