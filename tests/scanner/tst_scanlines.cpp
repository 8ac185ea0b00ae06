// The bytes of a serial scanner cut into scans: line ends, bounded lines, refused bytes, and
// bytes that come in pieces.

#include "scanlines.h"

#include <QTest>

using zolvek::scanner::Refusal;
using zolvek::scanner::ScanLines;

// Lets the data table keep a list of refusals in a QVariant, from which QFETCH takes it back out.
Q_DECLARE_METATYPE(QList<Refusal>)

class ScanLinesTest : public QObject {
    Q_OBJECT
private slots:
    void lines_data();
    void lines();
    void piecesMakeTheSameLines();
    void lineCutByTheDeviceGoing();
};

void ScanLinesTest::lines_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("scans");
    QTest::addColumn<QList<Refusal>>("refusals");

    // tooLong is 8192 bytes. longest is exactly the limit, so it passes below as it stands, and
    // one more '7' makes it a refusal.
    const QByteArray tooLong(8 * 1024, '7');
    const QByteArray longest(ScanLines::maxLineBytes, '7');
    QTest::newRow("CR") << QByteArray("8690000000017\r") << QStringList{"8690000000017"} << QList<Refusal>{};
    QTest::newRow("LF") << QByteArray("8690000000017\n") << QStringList{"8690000000017"} << QList<Refusal>{};
    // The LF after each CR ends an empty line, which gives neither a scan nor a refusal.
    QTest::newRow("CR LF, empty lines no scans")
        << QByteArray("\r\n1\r\n\r\n2\r\n") << QStringList{"1", "2"} << QList<Refusal>{};
    QTest::newRow("no line end yet: no scan") << QByteArray("8690000000017") << QStringList{} << QList<Refusal>{};
    QTest::newRow("spaces kept for the look-up to trim")
        << QByteArray(" AB 12 \n") << QStringList{" AB 12 "} << QList<Refusal>{};
    QTest::newRow("Turkish letters in UTF-8")
        << QByteArray("ÇAY-ş\n") << QStringList{QStringLiteral("ÇAY-ş")} << QList<Refusal>{};
    QTest::newRow("the longest line") << longest + '\n' << QStringList{QString::fromLatin1(longest)}
                                      << QList<Refusal>{};
    // No refusal is reported while the line is open. The next case ends the same line and gets
    // one.
    QTest::newRow("8 KiB without a line end: nothing") << tooLong << QStringList{} << QList<Refusal>{};
    QTest::newRow("8 KiB line refused whole, the next one read")
        << tooLong + "\n42\n" << QStringList{"42"} << QList<Refusal>{Refusal::TooLong};
    QTest::newRow("one byte too long") << longest + "7\n42\n" << QStringList{"42"}
                                       << QList<Refusal>{Refusal::TooLong};
    // The length is passed because a C string would stop at the NUL: 869, NUL, 00, LF, 42, LF make
    // 10 bytes. The literal is split so that \0 does not take the zeros after it as octal digits.
    QTest::newRow("NUL") << QByteArray("869\0" "00\n42\n", 10) << QStringList{"42"}
                         << QList<Refusal>{Refusal::ControlCharacter};
    QTest::newRow("escape and tab") << QByteArray("\x1b[2J\n1\t2\n3\n") << QStringList{"3"}
                                    << QList<Refusal>{Refusal::ControlCharacter, Refusal::ControlCharacter};
    QTest::newRow("invalid UTF-8") << QByteArray("86\xff\xfe\n42\n") << QStringList{"42"}
                                   << QList<Refusal>{Refusal::NotUtf8};
    QTest::newRow("UTF-8 cut short") << QByteArray("86\xc3\n") << QStringList{} << QList<Refusal>{Refusal::NotUtf8};
    // C0 B1 would decode to 0x31, the digit 1, written in two bytes where one is enough.
    QTest::newRow("overlong UTF-8") << QByteArray("\xc0\xb1\n") << QStringList{} << QList<Refusal>{Refusal::NotUtf8};
    // ED A0 80 is U+D800, half of a surrogate pair and no character by itself.
    QTest::newRow("UTF-16 surrogate in UTF-8") << QByteArray("\xed\xa0\x80\n") << QStringList{}
                                               << QList<Refusal>{Refusal::NotUtf8};
}

void ScanLinesTest::lines() {
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, scans);
    QFETCH(QList<Refusal>, refusals);

    ScanLines lines;
    const auto fed = lines.feed(bytes);
    QCOMPARE(fed.scans, scans);
    QCOMPARE(fed.refusals, refusals);
}

void ScanLinesTest::piecesMakeTheSameLines() {
    // The 2000 nines are over the limit and give no scan. The rest is 31 bytes, with a CR LF and
    // two-byte letters for the pieces to cut through.
    const QByteArray bytes = QByteArray(2000, '9') + "\r\nŞeker 1\r\n8690000000017\r86\xc3\xa7\n";
    ScanLines whole;
    const auto expected = whole.feed(bytes);
    QCOMPARE(expected.scans, (QStringList{"Şeker 1", "8690000000017", QStringLiteral("86ç")}));
    // The state has to live in ScanLines between calls: with piece 1, Ş arrives as two feeds.
    // std::min shortens the last piece, 31 bytes when piece is 1000.
    for (const qsizetype piece : {1, 2, 3, 7, 1000}) {
        ScanLines lines;
        QStringList scans;
        QList<Refusal> refusals;
        for (qsizetype at = 0; at < bytes.size(); at += piece) {
            const auto fed = lines.feed(QByteArrayView(bytes).sliced(at, std::min(piece, bytes.size() - at)));
            scans += fed.scans;
            refusals += fed.refusals;
        }
        QCOMPARE(scans, expected.scans);
        QCOMPARE(refusals, expected.refusals);
    }
}

void ScanLinesTest::lineCutByTheDeviceGoing() {
    ScanLines lines;
    // Without the reset the next scan would be 8690042.
    QVERIFY(lines.feed("86900").scans.isEmpty());
    lines.reset();
    QCOMPARE(lines.feed("42\n").scans, QStringList{"42"});
    // These bytes are over the limit, so the reset must also forget that a line was being refused,
    // or 43 would be lost or come with a TooLong.
    QVERIFY(lines.feed(QByteArray(5000, '1')).scans.isEmpty());
    lines.reset();
    const auto fed = lines.feed("43\n");
    QCOMPARE(fed.scans, QStringList{"43"});
    QVERIFY(fed.refusals.isEmpty());
}

QTEST_GUILESS_MAIN(ScanLinesTest)
#include "tst_scanlines.moc"
