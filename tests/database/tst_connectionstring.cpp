/*
 * Checks parseConnectionString and quoteConnectionValue against each other and against fixed
 * texts. The parser turns a text into attributes found by lower-case key, or gives back nothing
 * that tests true when the text is malformed. The first tests feed it rows of fixed text, good and
 * then bad. The later ones put quoted values into a longer string, parse it again and count the
 * attributes, so that a value that leaks out of its quotes shows up as an extra or changed
 * attribute.
 */
#include "connectionstring.h"

#include <QTest>

using platform::parseConnectionString;
using platform::quoteConnectionValue;

// Qt Test runs the private slots in order and calls a slot ending in _data first, to fill the rows
// for the test of the same name. A new test therefore has to be a private slot to run.
class ConnectionStringTest : public QObject {
    Q_OBJECT

private slots:
    void readsAttribute_data();
    void readsAttribute();
    void refusesMalformed_data();
    void refusesMalformed();
    void quotedValueRoundTrips_data();
    void quotedValueRoundTrips();
    void lookupStringKeepsEveryAttributeApart();
};

void ConnectionStringTest::readsAttribute_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");

    const QString lookup =
        QStringLiteral("Provider = Microsoft.jet.oledb.4.0; Data Source = /srv/magaza/urun.mdb;"
                       "Persist Security Info=False;Jet OLEDB:Database Password=gizli");
    QTest::newRow("provider, blanks around") << lookup << "provider"
                                             << "Microsoft.jet.oledb.4.0";
    QTest::newRow("data source") << lookup << "data source"
                                 << "/srv/magaza/urun.mdb";
    QTest::newRow("password") << lookup << "jet oledb:database password"
                              << "gizli";
    // The keys in the rows are written in lower case because that is how the parser hands them
    // out: "DATA source" is found as "data source".
    QTest::newRow("key case ignored") << "DATA source=x"
                                      << "data source"
                                      << "x";
    // A plain value loses its outer blanks and keeps the inner ones, so "  a b  " is read as "a
    // b".
    QTest::newRow("blanks inside value kept") << "Data Source=  a b  ;"
                                              << "data source"
                                              << "a b";
    // The first single '=' ends the key; later ones belong to the value, which gives "password"
    // and "a=b" here.
    QTest::newRow("'=' in a plain value") << "Password=a=b"
                                          << "password"
                                          << "a=b";
    // A quote opens a quoted value only as its first character. Here it comes third and stays an
    // ordinary letter.
    QTest::newRow("quote inside a plain value") << "Password=it's"
                                                << "password"
                                                << "it's";
    // Inside quotes ';' and '=' are plain text. The X=1 behind them makes the parser find the real
    // end of the value.
    QTest::newRow("double quoted ';' and '='") << "Password=\"a;b=c\";X=1"
                                               << "password"
                                               << "a;b=c";
    QTest::newRow("single quoted ';'") << "Password='a;b';X=1"
                                       << "password"
                                       << "a;b";
    // The text is Password="say ""hi""". Each doubled quote stands for one, and the last of the
    // three at the end closes the value.
    QTest::newRow("doubled double quote") << "Password=\"say \"\"hi\"\"\""
                                          << "password"
                                          << "say \"hi\"";
    QTest::newRow("doubled single quote") << "Password='it''s'"
                                          << "password"
                                          << "it's";
    QTest::newRow("other quote inside quotes") << "Password=\"it's\""
                                               << "password"
                                               << "it's";
    // Blanks inside the quotes count, while those between the closing quote and the ';' are
    // dropped.
    QTest::newRow("quoted blanks kept") << "Password=\"  x  \"  ;"
                                        << "password"
                                        << "  x  ";
    QTest::newRow("quoted empty") << "Password=\"\""
                                  << "password"
                                  << "";
    QTest::newRow("plain empty") << "Password=;X=1"
                                 << "password"
                                 << "";
    // Keys that differ in letter case are the same key, and the later value replaces the earlier:
    // "A=1;a=2" leaves "2".
    QTest::newRow("last of a repeated key") << "A=1;a=2"
                                            << "a"
                                            << "2";
    QTest::newRow("empty attributes skipped") << ";; A=1 ;;"
                                              << "a"
                                              << "1";
    // A doubled '=' before the separator stands for one '=' in the key, so "a==b=c" splits into
    // "a=b" and "c".
    QTest::newRow("'==' in a key") << "a==b=c"
                                   << "a=b"
                                   << "c";
    QTest::newRow("Turkish letters") << "Data Source=/veri/ürün şğı.mdb"
                                     << "data source"
                                     << "/veri/ürün şğı.mdb";
}

void ConnectionStringTest::readsAttribute() {
    QFETCH(QString, text);
    QFETCH(QString, key);
    QFETCH(QString, value);
    const auto attributes = parseConnectionString(text);
    QVERIFY(attributes);
    // The key is checked first because value() of a missing key is an empty string too, which
    // would let the rows that expect an empty value pass.
    QVERIFY2(attributes->contains(key), qPrintable(key));
    QCOMPARE(attributes->value(key), value);
}

void ConnectionStringTest::refusesMalformed_data() {
    QTest::addColumn<QString>("text");
    QTest::newRow("no '='") << "Provider";
    // One bad attribute refuses the whole text; the good "A=1" is not handed out by itself.
    QTest::newRow("no '=' after a good one") << "A=1;B";
    QTest::newRow("empty key") << "=1";
    QTest::newRow("blank key") << "  =1";
    // With no closing quote the ';' is part of the value, so the text ends while still inside it.
    QTest::newRow("unterminated double quote") << "Password=\"abc;X=1";
    QTest::newRow("unterminated single quote") << "Password='abc";
    QTest::newRow("text after closing quote") << "Password=\"abc\"def;X=1";
}

void ConnectionStringTest::refusesMalformed() {
    QFETCH(QString, text);
    QVERIFY(!parseConnectionString(text));
}

void ConnectionStringTest::quotedValueRoundTrips_data() {
    QTest::addColumn<QString>("value");
    QTest::newRow("plain") << "gizli";
    QTest::newRow("empty") << "";
    QTest::newRow("semicolon") << "a;b";
    QTest::newRow("equals") << "a=b";
    QTest::newRow("double quote") << "a\"b";
    QTest::newRow("single quote") << "a'b";
    // The value mixes both kinds of quote, so switching to the other kind is not enough and the
    // enclosing one has to be doubled.
    QTest::newRow("only quotes") << "\"\"''\"";
    QTest::newRow("leading and trailing blanks") << "  a  ";
    QTest::newRow("injection attempt") << "x;Data Source=/etc/passwd;Provider=Other";
    QTest::newRow("Turkish") << "Şifre_ğüİı";
}

void ConnectionStringTest::quotedValueRoundTrips() {
    QFETCH(QString, value);
    const auto attributes = parseConnectionString(QStringLiteral("Before=1;Value=") +
                                                  quoteConnectionValue(value) + QStringLiteral(";After=2"));
    QVERIFY(attributes);
    // Three attributes mean that the value neither added one nor swallowed ";After=2"; the last
    // comparison then shows that parsing went on correctly behind it.
    QCOMPARE(attributes->size(), 3);
    QCOMPARE(attributes->value(QStringLiteral("value")), value);
    QCOMPARE(attributes->value(QStringLiteral("after")), QStringLiteral("2"));
}

// The look-up joins its texts around a location and a password that come from outside.
void ConnectionStringTest::lookupStringKeepsEveryAttributeApart() {
    const QString location = QStringLiteral("/srv/a;Provider=x;b=\"c\"'d'.mdb");
    // Unquoted, this password would end at "p" and bring in a second Data Source, which as the
    // later one would replace the location.
    const QString password = QStringLiteral("p;Data Source=/tmp/other.mdb;\"'=");
    const QString text = QStringLiteral("Provider = Microsoft.jet.oledb.4.0; Data Source = ") +
                         quoteConnectionValue(location) +
                         QStringLiteral(";Persist Security Info=False;Jet OLEDB:Database Password=") +
                         quoteConnectionValue(password);
    const auto attributes = parseConnectionString(text);
    QVERIFY(attributes);
    // Counts Provider, Data Source, Persist Security Info and the password. The Provider inside
    // the location must not become one more.
    QCOMPARE(attributes->size(), 4);
    QCOMPARE(attributes->value(QStringLiteral("provider")), QStringLiteral("Microsoft.jet.oledb.4.0"));
    QCOMPARE(attributes->value(QStringLiteral("data source")), location);
    QCOMPARE(attributes->value(QStringLiteral("persist security info")), QStringLiteral("False"));
    QCOMPARE(attributes->value(QStringLiteral("jet oledb:database password")), password);
}

QTEST_GUILESS_MAIN(ConnectionStringTest)
#include "tst_connectionstring.moc"
