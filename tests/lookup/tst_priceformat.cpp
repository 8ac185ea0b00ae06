/*
 * Checks the price text formatPrice makes from exact digits, doubles and text, and the values for
 * which it must give none. Small helpers build one field value per data row; formats compares the
 * text, refuses demands an empty result. The expected texts have two decimals, round halves away
 * from zero and use the separators of the locale passed in.
 */
#include "priceformat.h"

#include <QTest>
#include <cmath>
#include <limits>

Q_DECLARE_METATYPE(platform::FieldValue)

using platform::FieldValue;
using zolvek::lookup::formatPrice;

namespace {

// The digits stay a string, so nothing is rounded through a binary double before formatPrice sees
// them.
FieldValue exact(const char* digits) {
    FieldValue value;
    value.kind = FieldValue::Kind::Exact;
    value.exact = QString::fromLatin1(digits);
    return value;
}

FieldValue number(double d) {
    FieldValue value;
    value.kind = FieldValue::Kind::Double;
    value.number = d;
    return value;
}

FieldValue text(const QString& t) {
    FieldValue value;
    value.kind = FieldValue::Kind::Text;
    value.text = t;
    return value;
}

// Fixed locales, whatever the machine uses. They swap the two separators: 12.000,50 in one is
// 12,000.50 in the other.
const QLocale turkish(QLocale::Turkish, QLocale::Turkey);
const QLocale american(QLocale::English, QLocale::UnitedStates);

} // namespace

class PriceFormatTest : public QObject {
    Q_OBJECT
private slots:
    void formats_data();
    void formats();
    void refuses_data();
    void refuses();
};

void PriceFormatTest::formats_data() {
    QTest::addColumn<FieldValue>("satis");
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("expected");

    QTest::newRow("currency twelve thousand and a half, tr") << exact("12000.5000") << turkish << "12.000,50";
    QTest::newRow("currency twelve thousand and a half, us")
        << exact("12000.5000") << american << "12,000.50";
    QTest::newRow("one half") << exact("0.5000") << turkish << "0,50";
    QTest::newRow("whole number") << exact("42") << turkish << "42,00";
    QTest::newRow("zero") << exact("0.0000") << turkish << "0,00";
    // This row and the next sit on either side of the half: 1.0050 goes up to 1,01 and 1.0049
    // stays at 1,00.
    QTest::newRow("currency halfway up") << exact("1.0050") << turkish << "1,01";
    QTest::newRow("currency just below halfway") << exact("1.0049") << turkish << "1,00";
    // Adding a half and rounding down would give -1,00 here.
    QTest::newRow("negative halfway away from zero") << exact("-1.0050") << turkish << "-1,01";
    QTest::newRow("negative thousands") << exact("-1234.5") << turkish << "-1.234,50";
    // The carry makes a fourth whole digit, so the groups can only be set after rounding.
    QTest::newRow("carry into a new group") << exact("999.995") << turkish << "1.000,00";
    // The sign has to be judged after rounding too, once the digits have become zero.
    QTest::newRow("tiny negative shows no sign") << exact("-0.0010") << turkish << "0,00";
    // Near this size doubles are 0.125 apart, so the nearest one ends in .625 and would lose the
    // ,58.
    QTest::newRow("largest currency") << exact("922337203685477.5807") << turkish << "922.337.203.685.477,58";
    QTest::newRow("millions") << exact("12345678.9") << turkish << "12.345.678,90";
    QTest::newRow("leading zeros") << exact("0001234.5") << turkish << "1.234,50";
    QTest::newRow("no whole digits") << exact(".5") << turkish << "0,50";
    QTest::newRow("no fraction digits after the point") << exact("7.") << turkish << "7,00";
    QTest::newRow("plus sign") << exact("+3.25") << turkish << "3,25";
    QTest::newRow("carry through every digit") << exact("9.995") << turkish << "10,00";

    // The double nearest 1.005 lies slightly below it, and rounding its exact binary value would
    // give 1,00. The expected 1,01 follows from its short decimal form; 2.675 is the same case.
    QTest::newRow("double nearest 1.005") << number(1.005) << turkish << "1,01";
    QTest::newRow("double nearest 2.675") << number(2.675) << turkish << "2,68";
    // -0.125 is exact in binary and a true half; rounding halves to even would give -0,12.
    QTest::newRow("double nearest -0.125") << number(-0.125) << turkish << "-0,13";
    QTest::newRow("double thousands, us") << number(1234.5) << american << "1,234.50";
    // Too large for a 64-bit integer, even before scaling to hundredths.
    QTest::newRow("double 1e20") << number(1e20) << turkish << "100.000.000.000.000.000.000,00";
    QTest::newRow("double negative zero") << number(-0.0) << turkish << "0,00";
    QTest::newRow("double third of a lira") << number(1.0 / 3.0) << turkish << "0,33";

    QTest::newRow("text in Turkish format") << text(QStringLiteral("12.000,50")) << turkish << "12.000,50";
    // Text is read with the row's locale: the comma is the decimal sign here, so this is 1.005 and
    // rounds up, not one thousand and five.
    QTest::newRow("text halfway, blanks around") << text(QStringLiteral(" 1,005 ")) << turkish << "1,01";
    QTest::newRow("text in US format") << text(QStringLiteral("12,000.50")) << american << "12,000.50";
    QTest::newRow("text without groups") << text(QStringLiteral("1234,5")) << turkish << "1.234,50";
    QTest::newRow("text negative") << text(QStringLiteral("-7,125")) << turkish << "-7,13";
}

void PriceFormatTest::formats() {
    QFETCH(FieldValue, satis);
    QFETCH(QLocale, locale);
    QFETCH(QString, expected);
    // A refusal turns into a visible word, so it fails the comparison with a readable message.
    QCOMPARE(formatPrice(satis, locale).value_or(QStringLiteral("<refused>")), expected);
}

void PriceFormatTest::refuses_data() {
    QTest::addColumn<FieldValue>("satis");
    QTest::addColumn<QLocale>("locale");

    QTest::newRow("null") << FieldValue{} << turkish;
    QTest::newRow("text not a number") << text(QStringLiteral("yok")) << turkish;
    QTest::newRow("empty text") << text(QString()) << turkish;
    QTest::newRow("text with letters after digits") << text(QStringLiteral("12 TL")) << turkish;
    // formats_data accepts this same text with the American locale. In Turkish the comma ends the
    // whole digits, and the point after it must not be skipped or cut off to give 12.
    QTest::newRow("text in the other locale's format") << text(QStringLiteral("12,000.50")) << turkish;
    QTest::newRow("NaN") << number(std::numeric_limits<double>::quiet_NaN()) << turkish;
    QTest::newRow("infinity") << number(std::numeric_limits<double>::infinity()) << turkish;
    QTest::newRow("exact garbage") << exact("1.2.3") << turkish;
    // A digit may be missing on one side of the point, as .5 and 7. show in formats_data, but not
    // on both.
    QTest::newRow("exact point alone") << exact(".") << turkish;
    QTest::newRow("exact sign alone") << exact("-") << turkish;
    QTest::newRow("exact digits after a blank") << exact("1 5") << turkish;
}

void PriceFormatTest::refuses() {
    QFETCH(FieldValue, satis);
    QFETCH(QLocale, locale);
    const auto shown = formatPrice(satis, locale);
    // On failure the message shows the text that should not have been made; value_or keeps the
    // expression valid when there is none.
    QVERIFY2(!shown, qPrintable(shown.value_or(QString())));
}

QTEST_GUILESS_MAIN(PriceFormatTest)
#include "tst_priceformat.moc"
