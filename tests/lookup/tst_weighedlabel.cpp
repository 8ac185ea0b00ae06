// Weighed-label masks on their own: which masks can be used, and what a label read through one
// gives (the key, the grams, the kuruş), or that it does not match.

#include "barcodeforms.h"
#include "weighedlabel.h"

#include <QTest>

using zolvek::lookup::maskProblem;
using zolvek::lookup::readWeighedLabel;

// Checks the mask, check-digit and weight-text functions on literal strings. QtTest pairs a test
// slot with the slot of the same name plus _data and runs it once for a table row, so a new case
// is a new row. A mask row passes through two functions in turn: maskProblem must give a reason or
// stay silent, and then readWeighedLabel must split the barcode or return no label. The rows share
// no state and can run in any order.
class WeighedLabelTest : public QObject {
    Q_OBJECT
private slots:
    void masks_data();
    void masks();
    void checkDigit_data();
    void checkDigit();
    void weightText();
};

void WeighedLabelTest::masks_data() {
    QTest::addColumn<QString>("mask");
    QTest::addColumn<QString>("keySetting");
    QTest::addColumn<QString>("barcode");
    QTest::addColumn<QString>("problem"); // a word of the reason; empty: usable
    QTest::addColumn<QString>("key");     // empty: no match
    QTest::addColumn<qint64>("grams");    // -1: none
    QTest::addColumn<qint64>("kurus");    // -1: none

    // The letters pick digits by position: 28|00123|00482|8 gives 482 grams, and the key takes the
    // fixed 28 along with the U digits. The LL suffix matters because QtTest requires a value's
    // type to equal its column's type, here qint64.
    QTest::newRow("weight") << "28UUUUUAAAAAK" << "" << "2800123004828" << "" << "2800123" << 482LL << -1LL;
    // With the setting "kod" the key is the U block alone, 00456, without the fixed 29 before it.
    // The F digits 01234 are 1234 kuruş.
    QTest::newRow("price, code alone") << "29UUUUUFFFFFK" << "kod" << "2900456012344" << "" << "00456" << -1LL
                                       << 1234LL;
    QTest::newRow("lower case, KOD") << "29uuuuuffffFk" << "KOD" << "2900456012344" << "" << "00456" << -1LL
                                     << 1234LL;
    QTest::newRow("weight and price") << "2UUUUAAAFFFFK" << "" << "2012304512347" << "" << "20123" << 45LL
                                      << 1234LL;
    // A fixed digit after the letters must match but belongs to neither the key nor the amount:
    // 28|00123|0|4825|9.
    QTest::newRow("fixed digit after the letters")
        << "28UUUUU0AAAAK" << "" << "2800123048259" << "" << "2800123" << 4825LL << -1LL;
    QTest::newRow("fixed digit differs") << "28UUUUU1AAAAK" << "" << "2800123048259" << "" << "" << -1LL << -1LL;
    QTest::newRow("other prefix") << "27UUUUUAAAAAK" << "" << "2800123004828" << "" << "" << -1LL << -1LL;
    QTest::newRow("other length") << "28UUUUUAAAAK" << "" << "2800123004828" << "" << "" << -1LL << -1LL;
    // The digits 280012300482 call for check digit 8, so the same label ending in 7 gives no match
    // although the mask fits.
    QTest::newRow("wrong check digit") << "28UUUUUAAAAAK" << "" << "2800123004827" << "" << "" << -1LL << -1LL;
    QTest::newRow("EAN-8 layout") << "2UUUAAAK" << "" << "20120450" << "" << "2012" << 45LL << -1LL;
    QTest::newRow("too short") << "2UUUAAK" << "" << "2012045" << "karakter" << "" << -1LL << -1LL;
    QTest::newRow("too long") << "2UUUUUUUUUUUUUUUAAK" << "" << "" << "karakter" << "" << -1LL << -1LL;
    QTest::newRow("another letter") << "28UUUUUXXXXXK" << "" << "" << "harfleri" << "" << -1LL << -1LL;
    QTest::newRow("K not last") << "28UUUUUAAAAKA" << "" << "" << "son karakteri" << "" << -1LL << -1LL;
    QTest::newRow("two K") << "28UUUUKAAAAAK" << "" << "" << "son karakteri" << "" << -1LL << -1LL;
    QTest::newRow("no U") << "28AAAAAAAAAAK" << "" << "" << "U" << "" << -1LL << -1LL;
    QTest::newRow("U in two places") << "28UUAAUUAAAAK" << "" << "" << "blok" << "" << -1LL << -1LL;
    QTest::newRow("ten weight digits") << "2UAAAAAAAAAAK" << "" << "" << "ağırlık" << "" << -1LL << -1LL;
    QTest::newRow("thirteen price digits") << "2UFFFFFFFFFFFFFK" << "" << "" << "fiyat" << "" << -1LL << -1LL;
    QTest::newRow("unknown key setting") << "28UUUUUAAAAAK" << "barkod" << "2800123004828" << "anahtar" << ""
                                         << -1LL << -1LL;
}

void WeighedLabelTest::masks() {
    QFETCH(QString, mask);
    QFETCH(QString, keySetting);
    QFETCH(QString, barcode);
    QFETCH(QString, problem);
    QFETCH(QString, key);
    QFETCH(qint64, grams);
    QFETCH(qint64, kurus);

    const QString said = maskProblem(mask, keySetting);
    // Any string contains the empty string, so a usable mask needs its own test that nothing was
    // said.
    QVERIFY2(problem.isEmpty() ? said.isEmpty() : said.contains(problem), qPrintable(said));
    const auto label = readWeighedLabel(barcode, 3, mask, keySetting);
    // An empty key in the row stands for "no match", and the return below keeps an absent label
    // from being read.
    QCOMPARE(label.has_value(), !key.isEmpty());
    if (!label)
        return;
    QCOMPARE(label->mask, 3);
    QCOMPARE(label->pattern, mask.toUpper());
    QCOMPARE(label->key, key);
    // An absent amount becomes -1, which keeps it apart from a real amount of 0.
    QCOMPARE(label->grams.value_or(-1), grams);
    QCOMPARE(label->kurus.value_or(-1), kurus);
}

void WeighedLabelTest::checkDigit_data() {
    QTest::addColumn<QString>("code");
    QTest::addColumn<bool>("right");
    QTest::newRow("EAN-13") << "8690000000012" << true;
    QTest::newRow("EAN-13, wrong") << "8690000000017" << false;
    // The weights 3 and 1 alternate from the digit beside the check digit leftwards, so one rule
    // serves codes of 8, 12, 13 and 14 digits. Here the sum is 58, and 2 fills it up to 60.
    QTest::newRow("UPC-A") << "036000291452" << true;
    QTest::newRow("EAN-8") << "96385074" << true;
    QTest::newRow("GTIN-14") << "10012345678902" << true;
    QTest::newRow("check digit 0") << "4006381333931" << true;
    QTest::newRow("letter") << "86900000000A7" << false;
    // The weighted sum of no digits is 0, so a lone 0 would satisfy the arithmetic and has to be
    // refused for its length.
    QTest::newRow("one digit") << "0" << false;
    QTest::newRow("Arabic-Indic digits") << QString::fromUtf16(u"\u0668\u0666\u0669\u0660") << false;
}

void WeighedLabelTest::checkDigit() {
    QFETCH(QString, code);
    QFETCH(bool, right);
    QCOMPARE(zolvek::lookup::hasRightCheckDigit(code), right);
}

void WeighedLabelTest::weightText() {
    const QLocale turkish(QLocale::Turkish, QLocale::Turkey);
    QCOMPARE(zolvek::lookup::weightText(482, turkish), QStringLiteral("0,482 kg"));
    QCOMPARE(zolvek::lookup::weightText(5, turkish), QStringLiteral("0,005 kg"));
    QCOMPARE(zolvek::lookup::weightText(99999, turkish), QStringLiteral("99,999 kg"));
    // Three decimals are kept whatever the size, and the locale supplies both marks: 123456789 g
    // is 123456.789 kg, written with '.' between thousands and ',' before the grams.
    QCOMPARE(zolvek::lookup::weightText(123456789, turkish), QStringLiteral("123.456,789 kg"));
    QCOMPARE(zolvek::lookup::weightText(1500, QLocale(QLocale::English, QLocale::UnitedStates)),
             QStringLiteral("1.500 kg"));
}

QTEST_GUILESS_MAIN(WeighedLabelTest)
#include "tst_weighedlabel.moc"
