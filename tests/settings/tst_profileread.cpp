/*
 * Feeds small hand-built files to platform::GetPrivateProfileStringA and checks the value, the
 * returned count and the bytes at the end of the buffer. Qt Test calls init() before each data
 * row, so a row starts with a fresh temporary folder and a path_ with no file behind it. A test
 * then calls write() to create the file and read() to look the key up through that same path_.
 * Apart from the missing-file row, write() has to come before read(), or the lookup just returns
 * the fallback.
 */
#include "profile.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// The profile reader on files as shops write them by hand on Windows.
class ProfileReadTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void finerPoints_data();
    void finerPoints();
    void missingGivesTheDefault_data();
    void missingGivesTheDefault();
    void bufferIsCutAndEnded_data();
    void bufferIsCutAndEnded();
    void cutInTheFilesOwnUnits_data();
    void cutInTheFilesOwnUnits();

private:
    // Returns the path on success and an empty string on failure, so callers test the result for
    // emptiness even when the content itself is empty.
    QString write(const QByteArray& content);
    QByteArray read(const char* section, const char* key, std::uint32_t size = 255,
                    std::uint32_t* count = nullptr, const char* fallback = "");

    // Owns the folder; assigning a new one in init() deletes the previous folder together with its
    // file.
    std::unique_ptr<QTemporaryDir> dir_;
    QString path_;
};

void ProfileReadTest::init() {
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
    path_ = dir_->filePath(QStringLiteral("QEL.dll"));
}

QString ProfileReadTest::write(const QByteArray& content) {
    QFile file(path_);
    // A short write counts as a failure. The file is closed when the function returns, so the
    // reader opens finished content.
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        return {};
    return path_;
}

QByteArray ProfileReadTest::read(const char* section, const char* key, std::uint32_t size,
                                 std::uint32_t* count, const char* fallback) {
    // The room the routine asks for, and one guard byte past its end.
    QByteArray buffer(static_cast<qsizetype>(platform::profileBufferBytes(size)) + 1, '#');
    // The routine is told size, not the real length of the buffer. The two differ because size
    // counts the file's own units while the result is UTF-8, which may need several bytes for one
    // unit.
    const std::uint32_t n = platform::GetPrivateProfileStringA(section, key, fallback, buffer.data(), size,
                                                               path_.toUtf8().constData());
    if (count != nullptr)
        *count = n;
    // The guard byte must still be '#', and the byte at the returned count must be NUL. With size
    // 0 there is no place for a NUL, so only the guard is checked. A marker text is returned
    // because QVERIFY cannot be used in a function that returns a value; the caller's comparison
    // then fails and prints it.
    if (buffer.back() != '#' || (size > 0 && buffer[n] != '\0'))
        return QByteArrayLiteral("<buffer overrun or no NUL>");
    return buffer.left(n);
}

void ProfileReadTest::finerPoints_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("plain") << QByteArray("[ayar]\r\nip=C:\\data.mdb\r\n") << QByteArray("C:\\data.mdb");
    QTest::newRow("letter case") << QByteArray("[AyAr]\r\nIP=x\r\n") << QByteArray("x");
    // Blanks are trimmed around the section name, the key and the value, but the two between x and
    // y stay.
    QTest::newRow("blanks and tabs") << QByteArray(" \t[ \tayar\t ] \r\n \t ip \t=\t x  y \t\r\n")
                                     << QByteArray("x  y");
    // The quotes come off after the outer trimming, so blanks inside them survive.
    QTest::newRow("double quotes") << QByteArray("[ayar]\nip=\" x \"\n") << QByteArray(" x ");
    QTest::newRow("single quotes") << QByteArray("[ayar]\nip=  ' x '  \n") << QByteArray(" x ");
    QTest::newRow("unmatched quotes") << QByteArray("[ayar]\nip=\"x'\n") << QByteArray("\"x'");
    // One quote is both the first and the last character; it must not be taken for a pair.
    QTest::newRow("lone quote") << QByteArray("[ayar]\nip=\"\n") << QByteArray("\"");
    QTest::newRow("quotes inside") << QByteArray("[ayar]\nip=a\"b\"c\n") << QByteArray("a\"b\"c");
    QTest::newRow("first section wins") << QByteArray("[ayar]\nip=1\n[ayar]\nip=2\n") << QByteArray("1");
    // The lookup ends with the first matching section, so ip=2 is not found and the empty fallback
    // comes back.
    QTest::newRow("later duplicate section unseen")
        << QByteArray("[ayar]\nx=1\n[ayar]\nip=2\n") << QByteArray();
    QTest::newRow("first key wins") << QByteArray("[ayar]\nip=1\nIP=2\n") << QByteArray("1");
    QTest::newRow("line without equals") << QByteArray("[ayar]\nip\nip=yes\n") << QByteArray("yes");
    QTest::newRow("only a line without equals") << QByteArray("[ayar]\nip\n") << QByteArray();
    QTest::newRow("semicolon in value") << QByteArray("[ayar]\nip=a;b ; c\n") << QByteArray("a;b ; c");
    QTest::newRow("comment line") << QByteArray("[ayar]\n;ip=no\n ; ip=no\nip=yes\n") << QByteArray("yes");
    QTest::newRow("equals in value") << QByteArray("[ayar]\nip=a=b\n") << QByteArray("a=b");
    QTest::newRow("LF") << QByteArray("[b]\nip=no\n[ayar]\nip=x\n") << QByteArray("x");
    QTest::newRow("lone CR") << QByteArray("[b]\rip=no\r[ayar]\rip=x\r") << QByteArray("x");
    // Here \n\r gives an empty line between the two sections, and the last line counts although
    // nothing ends it.
    QTest::newRow("mixed line ends") << QByteArray("[b]\r\nip=no\n\r[ayar]\rip=x") << QByteArray("x");
    QTest::newRow("utf-8 mark") << QByteArray("\xEF\xBB\xBF[ayar]\r\nip=x\r\n") << QByteArray("x");
    QTest::newRow("comment after section") << QByteArray("[ayar] ; database\nip=x\n") << QByteArray("x");
    // A line with [ but no ] does not close the current section, so ip still belongs to ayar.
    QTest::newRow("unclosed bracket opens nothing")
        << QByteArray("[ayar]\nq=1\n[b\nip=x\n") << QByteArray("x");
    QTest::newRow("unclosed bracket is no section") << QByteArray("[b]\n[ayar\nip=x\n") << QByteArray();
    QTest::newRow("key before any section") << QByteArray("ip=x\n[ayar]\nq=1\n") << QByteArray();
    QTest::newRow("key in another section") << QByteArray("[ayar]\nq=1\n[b]\nip=x\n") << QByteArray();
    QTest::newRow("blank value") << QByteArray("[ayar]\nip=  \t \n") << QByteArray();
    // DC FD is not valid UTF-8, so the bytes are taken as Windows-1254; the caller gets UTF-8 all
    // the same.
    QTest::newRow("1254 converted") << QByteArray("[ayar]\nip=\xDC\xFD\n") << QString("Üı").toUtf8();
}

void ProfileReadTest::finerPoints() {
    QFETCH(QByteArray, content);
    QFETCH(QByteArray, expected);
    QVERIFY(!write(content).isEmpty());
    QCOMPARE(read("ayar", "ip"), expected);
}

void ProfileReadTest::missingGivesTheDefault_data() {
    QTest::addColumn<bool>("createFile");
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("no file") << false << QByteArray();
    QTest::newRow("empty file") << true << QByteArray();
    QTest::newRow("no section") << true << QByteArray("[b]\nip=x\n");
    // A key that merely begins with the wanted name is no match.
    QTest::newRow("no key") << true << QByteArray("[ayar]\nipx=1\n");
}

void ProfileReadTest::missingGivesTheDefault() {
    QFETCH(bool, createFile);
    QFETCH(QByteArray, content);
    if (createFile)
        QVERIFY(!write(content).isEmpty());
    // Neither lookup should give 99, so a count that was not stored shows up.
    std::uint32_t count = 99;
    QCOMPARE(read("ayar", "ip", 255, &count), QByteArray());
    QCOMPARE(count, 0u);
    QCOMPARE(read("ayar", "ip", 255, &count, "yok"), QByteArray("yok"));
    QCOMPARE(count, 3u);
}

void ProfileReadTest::bufferIsCutAndEnded_data() {
    QTest::addColumn<QString>("value");
    QTest::addColumn<uint>("size");
    QTest::addColumn<QString>("expected");
    QTest::newRow("fits") << QStringLiteral("abc") << 255u << QStringLiteral("abc");
    // The size includes the NUL: 4 holds three letters and the end.
    QTest::newRow("exactly fits") << QStringLiteral("abc") << 4u << QStringLiteral("abc");
    QTest::newRow("cut") << QStringLiteral("abcdef") << 4u << QStringLiteral("abc");
    QTest::newRow("room for the NUL only") << QStringLiteral("abc") << 1u << QString();
    QTest::newRow("no room") << QStringLiteral("abc") << 0u << QString();
    QTest::newRow("two-byte letter kept whole") << QStringLiteral("aığ") << 6u << QStringLiteral("aığ");
    // a, ı and ğ take 1, 2 and 2 bytes. Size 5 leaves 4 for text: a and ı use 3, and ğ does not
    // fit in the one left, so it goes whole. Size 3 leaves 2, enough only for a.
    QTest::newRow("two-byte letter dropped") << QStringLiteral("aığ") << 5u << QStringLiteral("aı");
    QTest::newRow("both letters dropped") << QStringLiteral("aığ") << 3u << QStringLiteral("a");
}

void ProfileReadTest::bufferIsCutAndEnded() {
    QFETCH(QString, value);
    QFETCH(uint, size);
    QFETCH(QString, expected);
    QVERIFY(!write("[ayar]\r\nip=" + value.toUtf8() + "\r\n").isEmpty());
    std::uint32_t count = 99;
    const QByteArray got = read("ayar", "ip", size, &count);
    QCOMPARE(QString::fromUtf8(got), expected);
    // The count is in UTF-8 bytes, without the NUL: 3 for aı.
    QCOMPARE(count, static_cast<std::uint32_t>(expected.toUtf8().size()));
}

void ProfileReadTest::cutInTheFilesOwnUnits_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<uint>("size");
    QTest::addColumn<QString>("expected");
    // Units that take three and four bytes of UTF-8, within the room the routine asks for.
    QTest::newRow("windows-1254 euro signs")
        << QByteArray("[ayar]\nip=" + QByteArray(10, '\x80')) << 5u << QString(4, u'€');
    QByteArray utf16("\xFF\xFE");
    // Each unit goes out low byte first after the FF FE mark. A character outside the 16-bit range
    // arrives here as two units, so four bytes.
    for (const QChar c : QStringLiteral("[ayar]\nip=") + QStringLiteral("😀").repeated(10))
        utf16 += QByteArray(1, static_cast<char>(c.unicode() & 0xFF)) + static_cast<char>(c.unicode() >> 8);
    // Size 4 leaves room for three characters, although they fill six units in the file and 12
    // bytes in the result.
    QTest::newRow("utf-16 characters of two units") << utf16 << 4u << QStringLiteral("😀").repeated(3);
}

void ProfileReadTest::cutInTheFilesOwnUnits() {
    QFETCH(QByteArray, content);
    QFETCH(uint, size);
    QFETCH(QString, expected);
    QVERIFY(!write(content).isEmpty());
    std::uint32_t count = 99;
    QCOMPARE(QString::fromUtf8(read("ayar", "ip", size, &count)), expected);
    QCOMPARE(count, static_cast<std::uint32_t>(expected.toUtf8().size()));
}

QTEST_GUILESS_MAIN(ProfileReadTest)
#include "tst_profileread.moc"
