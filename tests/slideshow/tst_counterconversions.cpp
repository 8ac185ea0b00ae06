// The three conversions the idle counter and the slide number are read and written with.

#include "leadingnumber.h"
#include "numbertext.h"
#include "strictnumber.h"

#include <QTest>

using namespace zolvek::slideshow;

// Each conversion has a data table and a short function that runs once per row. leadingNumber
// takes what it can from the start of a text and falls back to 0, strictNumber takes the whole
// text in a given locale or nothing, and numberText writes in a given locale. The last pair of
// functions joins writing and strict reading.
class CounterConversionsTest : public QObject {
    Q_OBJECT

private slots:
    void leadingNumberReading_data();
    void leadingNumberReading();
    void strictNumberReading_data();
    void strictNumberReading();
    void numberTextWriting_data();
    void numberTextWriting();
    void writtenTextReadsBack_data();
    void writtenTextReadsBack();
};

void CounterConversionsTest::leadingNumberReading_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("value");

    QTest::newRow("digits") << "12" << 12.0;
    QTest::newRow("empty") << "" << 0.0;
    QTest::newRow("not a number") << "abc" << 0.0;
    QTest::newRow("leading blanks") << "  \t7" << 7.0;
    // Blanks are passed over between digits as well, so the result is 12 and not 1.
    QTest::newRow("blanks inside") << "1 2" << 12.0;
    QTest::newRow("stops at a letter") << "12abc" << 12.0;
    QTest::newRow("point is the decimal point") << "2.5" << 2.5;
    // The reading does not follow a locale: the comma ends the number even where users write it as
    // the decimal sign.
    QTest::newRow("comma is not") << "2,5" << 2.0;
    QTest::newRow("point first") << ".5" << 0.5;
    QTest::newRow("lone point") << "." << 0.0;
    QTest::newRow("minus") << "-3" << -3.0;
    QTest::newRow("plus") << "+4" << 4.0;
    QTest::newRow("sign only") << "-" << 0.0;
    QTest::newRow("exponent") << "1e3" << 1000.0;
    // An E belongs to the number only if digits follow it; otherwise the 7 before it must survive.
    QTest::newRow("E without digits ends the number") << "7E" << 7.0;
    QTest::newRow("E then letters") << "7ex" << 7.0;
    // 25 times ten to the power of -1 is 2.5.
    QTest::newRow("signed exponent") << "25E-1" << 2.5;
    // The first point is taken as the decimal point and the second ends the number, so 1.000 is
    // left, which is 1.
    QTest::newRow("group separator stops") << "1.000.000" << 1.0;
    QTest::newRow("long count") << "123456789012" << 123456789012.0;
}

void CounterConversionsTest::leadingNumberReading() {
    QFETCH(QString, text);
    QFETCH(double, value);
    // Doubles are compared here with a relative tolerance, so a row expecting 0 accepts nothing
    // but zero.
    QCOMPARE(leadingNumber(text), value);
}

void CounterConversionsTest::strictNumberReading_data() {
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<double>("value");

    QTest::newRow("digits") << "C"
                            << "11" << true << 11.0;
    QTest::newRow("digits, Turkish") << "tr_TR"
                                     << "11" << true << 11.0;
    QTest::newRow("surrounding blanks") << "C"
                                        << "  12 " << true << 12.0;
    QTest::newRow("empty") << "C"
                           << "" << false << 0.0;
    QTest::newRow("blanks only") << "C"
                                 << "   " << false << 0.0;
    QTest::newRow("trailing letters") << "C"
                                      << "12abc" << false << 0.0;
    QTest::newRow("letters") << "tr_TR"
                             << "abc" << false << 0.0;
    QTest::newRow("decimal point, C") << "C"
                                      << "2.5" << true << 2.5;
    QTest::newRow("decimal comma, Turkish") << "tr_TR"
                                            << "2,5" << true << 2.5;
    // The point groups thousands in Turkish, so this is one thousand, where leadingNumber would
    // take the point as a decimal point.
    QTest::newRow("group separator, Turkish") << "tr_TR"
                                              << "1.000" << true << 1000.0;
    QTest::newRow("minus") << "C"
                           << "-4" << true << -4.0;
    // Larger than a double can hold (about 1.8e308); it must come back as no value, not as
    // infinity.
    QTest::newRow("overflow") << "C"
                              << "1e999" << false << 0.0;
}

void CounterConversionsTest::strictNumberReading() {
    QFETCH(QString, locale);
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(double, value);

    const std::optional<double> read = strictNumber(text, QLocale(locale));

    QCOMPARE(read.has_value(), ok);
    // The value of a refused row is a mere filler, and an empty optional must not be dereferenced.
    if (ok)
        QCOMPARE(*read, value);
}

void CounterConversionsTest::numberTextWriting_data() {
    QTest::addColumn<QString>("locale");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");

    QTest::newRow("twelve") << "C" << 12.0 << "12";
    QTest::newRow("zero") << "C" << 0.0 << "0";
    // Negative zero equals zero but carries a sign bit, which must not show up as a minus.
    QTest::newRow("negative zero") << "C" << -0.0 << "0";
    QTest::newRow("negative") << "C" << -2.0 << "-2";
    // The locale's usual form would be 1.234.567; the counter's text has to stay plain digits.
    QTest::newRow("no group separators, Turkish") << "tr_TR" << 1234567.0 << "1234567";
    QTest::newRow("no group separators, English") << "en_US" << 1234567.0 << "1234567";
    // Above 2147483647, so a detour through a 32-bit int would spoil it.
    QTest::newRow("beyond int") << "C" << 98765432109.0 << "98765432109";
    QTest::newRow("fraction, C") << "C" << 3.5 << "3.5";
    QTest::newRow("fraction, Turkish") << "tr_TR" << 3.5 << "3,5";
}

void CounterConversionsTest::numberTextWriting() {
    QFETCH(QString, locale);
    QFETCH(double, value);
    QFETCH(QString, text);
    QCOMPARE(numberText(value, QLocale(locale)), text);
}

void CounterConversionsTest::writtenTextReadsBack_data() {
    QTest::addColumn<QString>("locale");
    QTest::addColumn<double>("value");

    // Two of these locales write the decimal sign as a comma and two as a point. Both values pass
    // a thousand, where a group separator would appear, and are exact in binary.
    for (const char* locale : {"C", "tr_TR", "de_DE", "en_US"}) {
        QTest::newRow(QByteArray(locale) + " whole") << QString::fromLatin1(locale) << 4096.0;
        QTest::newRow(QByteArray(locale) + " fraction") << QString::fromLatin1(locale) << 1234.25;
    }
}

void CounterConversionsTest::writtenTextReadsBack() {
    // What the idle tick writes, its strict reading must take back.
    QFETCH(QString, locale);
    QFETCH(double, value);
    const QLocale user(locale);

    // Both directions need the same locale: 1234.25 is written as 1234,25 for Turkish and must be
    // read by the same rule.
    const std::optional<double> read = strictNumber(numberText(value, user), user);

    QVERIFY(read.has_value());
    QCOMPARE(*read, value);
}

QTEST_GUILESS_MAIN(CounterConversionsTest)
#include "tst_counterconversions.moc"
