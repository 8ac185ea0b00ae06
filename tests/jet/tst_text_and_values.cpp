// Text encodings, case folding and the exact text of numbers and dates.

#include "jet/file/case_fold.h"
#include "jet/file/text.h"
#include "jet/file/utf8.h"
#include "jet/read/value.h"
#include "jet/read/value_decode.h"

#include <QtTest>
#include <cmath>
#include <limits>

namespace {

// The decoded array gets a name so that both iterators below come from the same object.
std::vector<std::uint8_t> bytes(const QByteArray& hex) {
    const QByteArray raw = QByteArray::fromHex(hex);
    return std::vector<std::uint8_t>(raw.begin(), raw.end());
}

// Code page 0 stands for the default encoding, which the tables below use for the Jet 4.0 Unicode
// forms. Other numbers go through the Jet 3 format, where text is one byte a character.
jet::TextEncoding encoding(int codePage) {
    if (codePage == 0)
        return {};
    return jet::textEncoding(jet::kJet3Format, static_cast<std::uint16_t>(codePage));
}

} // namespace

// Checks conversion functions directly, with no database file. Each slot reads its rows from the
// matching _data slot, turns hex into bytes where stored data is needed, and compares one call's
// result with a text or a truth value written out here. Blanks in the hex only group the bytes for
// the reader and are removed before conversion.
class TextAndValues : public QObject {
    Q_OBJECT

private slots:
    void decodeText_data() {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("codePage"); // 0: the Unicode forms of Jet 4.0
        QTest::newRow("plain UTF-16LE") << QByteArray("41004200") << "AB" << 0;
        // The last byte is half of a UTF-16 unit and is dropped without an error; the "A" before
        // it is kept.
        QTest::newRow("plain, odd byte dropped") << QByteArray("410042") << "A" << 0;
        QTest::newRow("empty") << QByteArray("") << "" << 0;
        // The bytes FF FE at the start mark compressed text, in which one byte holds one character
        // until a zero byte changes the mode.
        QTest::newRow("compressed") << QByteArray("fffe414243") << "ABC" << 0;
        QTest::newRow("compressed, only the mark") << QByteArray("fffe") << "" << 0;
        // Traced: after the mark, 41 is A; 00 switches to two-byte units; 1F01 is ğ and 5F01 is ş,
        // low byte first; the next 00 switches back, and 42 is B.
        QTest::newRow("compressed with a two-byte run") << QByteArray("fffe41001f015f0100 42") << "AğşB" << 0;
        // The two-byte run may end with the data, with no zero byte to close it: 54 is T, 00
        // switches, 3001 is İ.
        QTest::newRow("compressed, ends in two-byte run") << QByteArray("fffe5400 3001") << "Tİ" << 0;
        // Inside a two-byte run, a single byte left at the end is dropped, so 5F does not become
        // an underscore.
        QTest::newRow("compressed, lone trailing byte") << QByteArray("fffe41001f01 5f") << "Ağ" << 0;
        QTest::newRow("compressed, Latin-1 bytes") << QByteArray("fffec7fc") << "Çü" << 0;
        // Jet 3: one byte a character in the code page the header names.
        QTest::newRow("Windows-1254") << QByteArray("c7fcf0fdfedd80") << "Çüğışİ€" << 1254;
        // The same seven bytes as in the row above. F0, FD, FE and DD are ğ, ı, ş and İ in 1254
        // but ð, ý, þ and Ý here, while the other three bytes agree.
        QTest::newRow("Windows-1252")
            << QByteArray("c7fcf0fdfedd80") << "ÇüðýþÝ€" << 1252;
        // Windows-1254 assigns no character to 8E, and the byte then keeps its own number as
        // U+008E instead of becoming a replacement character.
        QTest::newRow("Windows-1254, an undefined byte") << QByteArray("418e") << "A\u008E" << 1254;
        // FF FE is ordinary text in a code page, ÿ and ş in 1254, so the compression mark must not
        // be looked for there.
        QTest::newRow("code page, no compression mark") << QByteArray("fffe41") << "ÿşA" << 1254;
        // The length 3 is given because the expected text contains a zero character, at which a
        // text without a length would end.
        QTest::newRow("code page, zero byte kept")
            << QByteArray("410042") << QString::fromUtf16(u"A\0B", 3) << 1252;
        // With no table for the code page, ASCII bytes still decode, and C7 becomes the
        // replacement character.
        QTest::newRow("code page without a table") << QByteArray("41c7") << "A\uFFFD" << 1251;
    }

    void decodeText() {
        QFETCH(QByteArray, stored);
        QFETCH(QString, text);
        QFETCH(int, codePage);
        QCOMPARE(
            QString::fromStdU16String(jet::decodeText(bytes(stored.replace(' ', "")), encoding(codePage))),
            text);
    }

    void storedTextEquals_data() {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("equal");
        QTest::newRow("plain, same") << QByteArray("610062006300") << "abc" << true;
        QTest::newRow("plain, other case") << QByteArray("610062006300") << "ABC" << true;
        // The comparison has to use up both texts: a value that is a prefix of the stored text, or
        // the other way round, is not equal.
        QTest::newRow("plain, prefix") << QByteArray("610062006300") << "ab" << false;
        QTest::newRow("plain, longer") << QByteArray("610062006300") << "abcd" << false;
        QTest::newRow("compressed, same") << QByteArray("fffe616263") << "ABC" << true;
        QTest::newRow("compressed, prefix") << QByteArray("fffe616263") << "ab" << false;
        QTest::newRow("compressed, longer") << QByteArray("fffe616263") << "abcd" << false;
        QTest::newRow("compressed, Turkish case") << QByteArray("fffec70069005f0100") << "çIŞ" << true;
        QTest::newRow("empty stored, empty value") << QByteArray("") << "" << true;
        QTest::newRow("digits differ") << QByteArray("fffe3030303037") << "00008" << false;
    }

    // The value is folded here, before the call, while the stored bytes are passed as they are. No
    // encoding is given, so the rows use the Jet 4.0 forms.
    void storedTextEquals() {
        QFETCH(QByteArray, stored);
        QFETCH(QString, value);
        QFETCH(bool, equal);
        QCOMPARE(jet::storedTextEquals(bytes(stored), jet::foldCase(value.toStdU16String())), equal);
    }

    // The look-up's matcher: byte comparison for digit barcodes, decoding only where needed.
    void textMatcher_data() {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<bool>("equal");
        QTest::addColumn<int>("codePage"); // 0: the Unicode forms of Jet 4.0
        QTest::newRow("digits, plain") << "123" << QByteArray("310032003300") << true << 0;
        QTest::newRow("digits, compressed") << "123" << QByteArray("fffe313233") << true << 0;
        // The same text as the row above in other bytes: 31 and 32, then 00 and the unit 3300.
        // Comparing with one fixed compressed form would miss it.
        QTest::newRow("digits, compressed with a two-byte run")
            << "123" << QByteArray("fffe3132003300") << true << 0;
        QTest::newRow("digits, other digits") << "123" << QByteArray("fffe313234") << false << 0;
        QTest::newRow("digits, longer plain") << "123" << QByteArray("31003200330034 00") << false << 0;
        QTest::newRow("digits and dash, compressed") << "12-3" << QByteArray("fffe31322d33") << true << 0;
        QTest::newRow("letters, other case") << "abc-1" << QByteArray("fffe4142432d31") << true << 0;
        QTest::newRow("Turkish letters, plain") << "şi" << QByteArray("5e013000") << false << 0;
        QTest::newRow("Turkish letters, other case") << "şi" << QByteArray("5e014900") << true << 0;
        QTest::newRow("empty value, empty plain") << "" << QByteArray("") << true << 0;
        QTest::newRow("empty value, compressed mark only") << "" << QByteArray("fffe") << true << 0;
        QTest::newRow("digits, code page") << "123" << QByteArray("313233") << true << 1254;
        QTest::newRow("digits, code page, other digits") << "123" << QByteArray("313234") << false << 1254;
        QTest::newRow("digits, code page, longer") << "123" << QByteArray("31323334") << false << 1254;
        // Under a code page the zero bytes are characters too, so this is six characters against
        // three.
        QTest::newRow("digits, code page against UTF-16")
            << "123" << QByteArray("310032003300") << false << 1254;
        QTest::newRow("Turkish letters, other case, 1254") << "şi" << QByteArray("de49") << true << 1254;
        // DD49 is İI in 1254. It matches "iı" because dotted and dotless i, small and capital,
        // fold to the same letter.
        QTest::newRow("dotted capital İ, 1254") << "iı" << QByteArray("dd49") << true << 1254;
        QTest::newRow("same bytes, 1252") << "şi" << QByteArray("de49") << false << 1252;
        QTest::newRow("Western letters, 1252") << "ÇAY" << QByteArray("e76179") << true << 1252;
    }

    // Unlike storedTextEquals, the matcher is given the value unfolded, together with the encoding
    // of the stored bytes. The rows with letters in another case rely on it doing the folding
    // itself.
    void textMatcher() {
        QFETCH(QString, value);
        QFETCH(QByteArray, stored);
        QFETCH(bool, equal);
        QFETCH(int, codePage);
        const jet::TextMatcher matcher(value.toStdU16String(), encoding(codePage));
        QCOMPARE(matcher.matches(bytes(stored.replace(' ', ""))), equal);
    }

    void foldCase_data() {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<bool>("same");
        QTest::newRow("ASCII") << "barkod-12"
                               << "BARKOD-12" << true;
        QTest::newRow("Turkish letters") << "çğıöşü"
                                         << "ÇĞIÖŞÜ" << true;
        QTest::newRow("dotted and dotless i") << "iİ"
                                              << "ıI" << true;
        // The capital of ÿ is U+0178, outside Latin-1, so folding cannot stay within one byte
        // here.
        QTest::newRow("Latin-1 and ÿ") << "àéÿ"
                                       << "ÀÉŸ" << true;
        QTest::newRow("Greek final sigma") << "ς"
                                           << "Σ" << true;
        QTest::newRow("Cyrillic") << "яё"
                                  << "ЯЁ" << true;
        QTest::newRow("digits are not letters") << "1"
                                                << "2" << false;
        QTest::newRow("accents matter") << "e"
                                        << "é" << false;
        // × and ÷ are D7 and F7, 32 apart like the capital and small letters around them. Folding
        // that whole range by a fixed offset would make them equal.
        QTest::newRow("division sign is not a letter") << "÷"
                                                       << "×" << false;
    }

    // Both sides are folded and compared with each other, so the test does not fix which form
    // folding produces.
    void foldCase() {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(bool, same);
        QCOMPARE(jet::foldCase(a.toStdU16String()) == jet::foldCase(b.toStdU16String()), same);
    }

    // The stored integer counts ten-thousandths: 125000 / 10000 gives 12.5000, with four decimals
    // even for zero.
    void currency_data() {
        QTest::addColumn<qint64>("stored");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << qint64(0) << "0.0000";
        QTest::newRow("twelve and a half") << qint64(125000) << "12.5000";
        QTest::newRow("smallest negative step") << qint64(-1) << "-0.0001";
        QTest::newRow("largest") << std::numeric_limits<qint64>::max() << "922337203685477.5807";
        // The magnitude of this value does not fit into a qint64, so a plain negation before
        // writing the digits would overflow.
        QTest::newRow("smallest") << std::numeric_limits<qint64>::min() << "-922337203685477.5808";
    }

    void currency() {
        QFETCH(qint64, stored);
        QFETCH(QString, text);
        QCOMPARE(QString::fromStdString(jet::formatCurrency(stored)), text);
    }

    void numeric_data() {
        QTest::addColumn<QByteArray>("stored"); // sign, then four 32-bit words, most significant first
        QTest::addColumn<int>("scale");
        QTest::addColumn<QString>("text");
        // Within a word the lowest byte comes first: E2 04 00 00 is 0x04E2, which is 1250, and
        // scale 2 puts the point before the last two digits.
        QTest::newRow("12.50") << QByteArray("00 00000000 00000000 00000000 e2040000") << 2 << "12.50";
        QTest::newRow("negative") << QByteArray("80 00000000 00000000 00000000 e2040000") << 2 << "-12.50";
        QTest::newRow("zero, scale 2") << QByteArray("00 00000000 00000000 00000000 00000000") << 2 << "0.00";
        // A value with fewer digits than its scale is filled with zeros: 5 at scale 3 becomes
        // 0.005.
        QTest::newRow("below one") << QByteArray("00 00000000 00000000 00000000 05000000") << 3 << "0.005";
        QTest::newRow("whole") << QByteArray("00 00000000 00000000 00000000 2a000000") << 0 << "42";
        // A 1 in the third word counts 2 to the power 32, which shows that the words run from most
        // to least significant although the bytes inside them run the other way.
        QTest::newRow("word order") << QByteArray("00 00000000 00000000 01000000 00000000") << 0
                                    << "4294967296";
        // Three full words make 2 to the power 96, less one, so the decimal digits have to be
        // worked out across word borders.
        QTest::newRow("28 digits") << QByteArray("00 00000000 ffffffff ffffffff ffffffff") << 4
                                   << "7922816251426433759354395.0335";
    }

    void numeric() {
        QFETCH(QByteArray, stored);
        QFETCH(int, scale);
        QFETCH(QString, text);
        QCOMPARE(QString::fromStdString(jet::formatNumeric(bytes(stored.replace(' ', "")), unsigned(scale))),
                 text);
    }

    void dateTime_data() {
        QTest::addColumn<double>("days");
        QTest::addColumn<QString>("text");
        QTest::newRow("day zero") << 0.0 << "1899-12-30T00:00:00";
        QTest::newRow("noon next day") << 1.5 << "1899-12-31T12:00:00";
        // The whole part -1 gives 29 December, and the fraction .25 is then added as 06:00. Plain
        // subtraction from day zero would give 18:00 on the 28th.
        QTest::newRow("before 1899, time counts forward") << -1.25 << "1899-12-29T06:00:00";
        QTest::newRow("leap day") << 36585.0 << "2000-02-29T00:00:00";
        // The time is less than a tenth of a millisecond short of midnight. Rounding to seconds
        // must carry into the date and not give 24:00:00 or the old day.
        QTest::newRow("rounds into the next day") << 45000.999999999 << "2023-03-16T00:00:00";
        // Values with no date to show, here a NaN and one some 27,000 years on, give an empty
        // text.
        QTest::newRow("not a number") << std::nan("") << "";
        QTest::newRow("beyond year 9999") << 1.0e7 << "";
    }

    void dateTime() {
        QFETCH(double, days);
        QFETCH(QString, text);
        QCOMPARE(QString::fromStdString(jet::formatDateTime(days)), text);
    }

    void utf8_data() {
        QTest::addColumn<QByteArray>("utf8");
        QTest::addColumn<QString>("text");
        QTest::newRow("Turkish") << QByteArray("Ürün İğdır") << "Ürün İğdır";
        // This character takes two UTF-16 units, a surrogate pair, which must be joined again on
        // the way back to UTF-8.
        QTest::newRow("outside the BMP") << QByteArray("\xf0\x9f\x8d\x8e") << "\U0001F34E";
        QTest::newRow("truncated sequence") << QByteArray("a\xc3") << "a\uFFFD";
        // Invalid input is replaced byte by byte: two marks for this overlong form, three for the
        // surrogate below. The cut-off sequence above gives one.
        QTest::newRow("overlong") << QByteArray("\xc0\xaf") << "\uFFFD\uFFFD";
        QTest::newRow("encoded surrogate") << QByteArray("\xed\xa0\x80") << "\uFFFD\uFFFD\uFFFD";
    }

    void utf8() {
        QFETCH(QByteArray, utf8);
        QFETCH(QString, text);
        const std::u16string decoded = jet::fromUtf8(utf8.toStdString());
        QCOMPARE(QString::fromStdU16String(decoded), text);
        // The way back is compared with the expected text and not with the input bytes, since
        // malformed input comes back as encoded replacement characters.
        QCOMPARE(QString::fromStdString(jet::toUtf8(decoded)), text);
    }
};

QTEST_GUILESS_MAIN(TextAndValues)
#include "tst_text_and_values.moc"
