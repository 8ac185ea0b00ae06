/*
 * Checks the conversions between bytes and text: the Windows-1254 table, the guess of a file's
 * encoding from its bytes, and the cutting of UTF-8 between characters. The table is compared with
 * iconv first, then all 256 bytes go to text and back. The round-trip test joins the steps as a
 * program would, detecting, decoding and encoding again, and asks for the same bytes. The tests
 * share no state, so each can be run alone.
 */
#include "codepage.h"

#include <QTest>
#include <iconv.h>

using platform::TextEncoding;

Q_DECLARE_METATYPE(platform::TextEncoding)

class CodepageTest : public QObject {
    Q_OBJECT

private slots:
    void windows1254AgreesWithIconv();
    void everyByteSurvivesWindows1254();
    void unrepresentableBecomesQuestionMark();
    void detection_data();
    void detection();
    void roundTripIsLossless_data();
    void roundTripIsLossless();
    void utf8Prefix_data();
    void utf8Prefix();
};

// glibc's converter is the reference; it refuses the bytes the code page leaves undefined.
void CodepageTest::windows1254AgreesWithIconv() {
    iconv_t cd = iconv_open("UTF-16LE", "CP1254");
    if (cd == reinterpret_cast<iconv_t>(-1))
        QSKIP("iconv has no CP1254 here");
    int compared = 0;
    for (int b = 0; b < 256; ++b) {
        char in = static_cast<char>(b);
        char out[4] = {};
        char* inPtr = &in;
        char* outPtr = out;
        size_t inLeft = 1, outLeft = sizeof out;
        if (iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<size_t>(-1))
            continue;
        // iconv writes the low byte first: 0xD0 gives 1E 01, which makes 0x011E, the letter Ğ. The
        // casts to unsigned char keep a byte above 0x7F from turning negative and filling the
        // upper bits.
        const auto expected = static_cast<char16_t>(static_cast<unsigned char>(out[0]) |
                                                    (static_cast<unsigned char>(out[1]) << 8));
        QCOMPARE(platform::windows1254ToUnicode(in).unicode(), expected);
        ++compared;
    }
    iconv_close(cd);
    // 256 less seven is 249. Without this line the test would pass even if iconv had refused every
    // byte and nothing had been compared.
    QVERIFY(compared >= 249); // all but the seven undefined places
}

void CodepageTest::everyByteSurvivesWindows1254() {
    QByteArray all(256, Qt::Uninitialized);
    for (int b = 0; b < 256; ++b)
        all[b] = static_cast<char>(b);
    // The undefined bytes are included: they too must become one character each and come back
    // unchanged, or saving a file would alter it.
    const QString text = platform::decodeText(all, TextEncoding::Windows1254);
    QCOMPARE(text.size(), 256);
    QCOMPARE(platform::encodeText(text, TextEncoding::Windows1254), all);
    // One character per byte means that a position in the text equals the byte's value. These are
    // places where Windows-1254 differs from Latin-1.
    QCOMPARE(text.mid(0xD0, 1), QStringLiteral("Ğ"));
    QCOMPARE(text.mid(0xDD, 2), QStringLiteral("İŞ"));
    QCOMPARE(text.mid(0xFD, 2), QStringLiteral("ış"));
}

void CodepageTest::unrepresentableBecomesQuestionMark() {
    // € has the place 0x80 and ğ has 0xF0, while ж has none. The emoji is two UTF-16 units and so
    // becomes two question marks.
    QCOMPARE(platform::encodeText(u"a€жğ😀", TextEncoding::Windows1254), QByteArray("a\x80?\xF0??"));
}

void CodepageTest::detection_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<TextEncoding>("expected");
    QTest::newRow("empty") << QByteArray() << TextEncoding::Utf8;
    QTest::newRow("ascii") << QByteArray("[ayar]\r\nip=x\r\n") << TextEncoding::Utf8;
    QTest::newRow("utf-8 Turkish") << QString("ip=Ürün ığşİ").toUtf8() << TextEncoding::Utf8;
    QTest::newRow("four-byte") << QByteArray("\xF0\x9F\x98\x80") << TextEncoding::Utf8;
    // 0xDC could begin a two-byte UTF-8 sequence, but the "r" after it is no continuation byte.
    QTest::newRow("1254 Turkish") << QByteArray("ip=\xDCr\xFCn \xFD\xF0\xFE\xDD")
                                  << TextEncoding::Windows1254;
    // Decoded loosely, C0 AF would give "/", which has to be written as one byte. Such longer
    // forms are not valid UTF-8.
    QTest::newRow("overlong slash") << QByteArray("\xC0\xAF") << TextEncoding::Windows1254;
    QTest::newRow("overlong three-byte") << QByteArray("\xE0\x80\xAF") << TextEncoding::Windows1254;
    // These bytes would stand for U+D800, half of a surrogate pair, which UTF-8 does not allow.
    QTest::newRow("surrogate") << QByteArray("\xED\xA0\x80") << TextEncoding::Windows1254;
    // One past the end: the bytes would give U+110000.
    QTest::newRow("above U+10FFFF") << QByteArray("\xF4\x90\x80\x80") << TextEncoding::Windows1254;
    // The first two bytes of €, whose third is missing.
    QTest::newRow("cut at the end") << QByteArray("ok\xE2\x82") << TextEncoding::Windows1254;
    QTest::newRow("lone continuation") << QByteArray("a\x80") << TextEncoding::Windows1254;
    QTest::newRow("utf-8 mark") << QByteArray("\xEF\xBB\xBF[ayar]") << TextEncoding::Utf8WithBom;
    // The length is given because the literal holds a NUL, at which QByteArray would otherwise
    // stop.
    QTest::newRow("utf-16le mark") << QByteArray("\xFF\xFE[\0", 4) << TextEncoding::Utf16LeWithBom;
}

void CodepageTest::detection() {
    QFETCH(QByteArray, bytes);
    QFETCH(TextEncoding, expected);
    QCOMPARE(platform::detectEncoding(bytes), expected);
}

void CodepageTest::roundTripIsLossless_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    const QString turkish = QStringLiteral("[ayar]\r\nip=C:\\Ürün\\ığşİ.mdb\r\n");
    QTest::newRow("utf-8") << turkish.toUtf8() << turkish;
    QTest::newRow("utf-8 mark") << QByteArray("\xEF\xBB\xBF") + turkish.toUtf8() << turkish;
    QTest::newRow("1254") << QByteArray("[ayar]\r\nip=C:\\\xDCr\xFCn\\\xFD\xF0\xFE\xDD.mdb\r\n") << turkish;
    QByteArray utf16("\xFF\xFE");
    // Low byte first, then the high one: İ, U+0130, becomes 30 01.
    for (const QChar c : turkish)
        utf16 += QByteArray(1, static_cast<char>(c.unicode() & 0xFF)) + char(c.unicode() >> 8);
    QTest::newRow("utf-16le") << utf16 << turkish;
}

void CodepageTest::roundTripIsLossless() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    const TextEncoding encoding = platform::detectEncoding(bytes);
    QCOMPARE(platform::decodeText(bytes, encoding), text);
    // The decoded text does not contain the mark, so it has to be put back in front before the
    // bytes are compared.
    QCOMPARE(platform::byteOrderMark(encoding).toByteArray() + platform::encodeText(text, encoding), bytes);
}

void CodepageTest::utf8Prefix_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("maxBytes");
    QTest::addColumn<int>("expected");
    QTest::newRow("fits") << QStringLiteral("abc") << 5 << 3;
    QTest::newRow("ascii cut") << QStringLiteral("abcdef") << 4 << 4;
    QTest::newRow("two-byte whole at the end") << QStringLiteral("abğ") << 4 << 4;
    // The text takes five bytes. A cut at four would split ğ, so the length falls back to three.
    QTest::newRow("two-byte split") << QStringLiteral("abcğ") << 4 << 3;
    QTest::newRow("three-byte split") << QStringLiteral("a€") << 3 << 1;
    // One byte for "a" and four for the emoji make five, so with room for four only the "a" is
    // left.
    QTest::newRow("four-byte split") << QStringLiteral("a😀") << 4 << 1;
    QTest::newRow("nothing fits") << QStringLiteral("ğ") << 1 << 0;
}

void CodepageTest::utf8Prefix() {
    QFETCH(QString, text);
    QFETCH(int, maxBytes);
    QFETCH(int, expected);
    QCOMPARE(platform::utf8PrefixLength(text.toUtf8(), maxBytes), expected);
}

QTEST_GUILESS_MAIN(CodepageTest)
#include "tst_codepage.moc"
