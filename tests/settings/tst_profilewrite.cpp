/*
 * Calls platform::WritePrivateProfileStringA on prepared files and compares the complete bytes
 * left behind, so a change outside the stored value is noticed too. A test lays down the starting
 * file with put(), stores through write() and fetches the result with content(), all three on
 * path_. init() gives each data row a new empty folder, which is why a test without put() starts
 * with no file. Where equal bytes are not enough, inode numbers, permission bits and the folder
 * listing show how the file was replaced.
 */
#include "profile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <sys/stat.h>

// The profile writer: values stored in place, everything else of the file kept byte for byte.
class ProfileWriteTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void keepsTheRestOfTheFile_data();
    void keepsTheRestOfTheFile();
    void newFileIsUtf8();
    void refusesWhatWouldAddLines_data();
    void refusesWhatWouldAddLines();
    void failsWithoutTouchingAnything();
    void replacesTheFileWhole();

private:
    bool put(const QByteArray& content);
    QByteArray content() const;
    bool write(const char* section, const char* key, const char* value) const;

    std::unique_ptr<QTemporaryDir> dir_;
    QString path_;
};

// Builds little-endian UTF-16 with its FF FE mark by hand, so the expected bytes do not depend on
// the code under test.
static QByteArray utf16(const QString& text) {
    QByteArray bytes("\xFF\xFE");
    for (const QChar c : text)
        bytes += QByteArray(1, static_cast<char>(c.unicode() & 0xFF)) + static_cast<char>(c.unicode() >> 8);
    return bytes;
}

void ProfileWriteTest::init() {
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
    path_ = dir_->filePath(QStringLiteral("QEL.dll"));
}

bool ProfileWriteTest::put(const QByteArray& bytes) {
    QFile file(path_);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QByteArray ProfileWriteTest::content() const {
    QFile file(path_);
    // The marker keeps a missing file apart from an empty one, which would read as no bytes.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArrayLiteral("<no file>");
}

bool ProfileWriteTest::write(const char* section, const char* key, const char* value) const {
    // The temporary UTF-8 path lives until the end of this statement, so its pointer is valid
    // throughout the call.
    return platform::WritePrivateProfileStringA(section, key, value, path_.toUtf8().constData());
}

void ProfileWriteTest::keepsTheRestOfTheFile_data() {
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QByteArray>("after");
    QTest::newRow("replaced in place") << QByteArray("; shop 3\r\n[ayar]\r\nip=old\r\nx=1\r\n") << "new"
                                       << QByteArray("; shop 3\r\n[ayar]\r\nip=new\r\nx=1\r\n");
    // The key is matched without regard to case, but its spelling and the blanks around the equals
    // sign stay. The blanks after the old value go with it.
    QTest::newRow("spelling and blanks kept")
        << QByteArray("[Ayar]\n  IP = old  \n") << "new" << QByteArray("[Ayar]\n  IP = new\n");
    QTest::newRow("quotes replaced") << QByteArray("[ayar]\nip=\"old\"\n") << "new"
                                     << QByteArray("[ayar]\nip=new\n");
    QTest::newRow("empty value replaced")
        << QByteArray("[ayar]\nip=\nq=1") << "new" << QByteArray("[ayar]\nip=new\nq=1");
    // The new key goes straight after a=1, not after the empty line, so the gap before [b] is
    // kept.
    QTest::newRow("key added after the section's last key")
        << QByteArray("[ayar]\r\na=1\r\n\r\n[b]\r\nc=2\r\n") << "new"
        << QByteArray("[ayar]\r\na=1\r\nip=new\r\n\r\n[b]\r\nc=2\r\n");
    // The last line has no end, so one is added before the key; otherwise the two would run
    // together as a=1ip=new.
    QTest::newRow("key added at an unended end")
        << QByteArray("[ayar]\na=1") << "new" << QByteArray("[ayar]\na=1\nip=new\n");
    QTest::newRow("key added under a bare section")
        << QByteArray("[ayar]\r\n") << "new" << QByteArray("[ayar]\r\nip=new\r\n");
    // The old ip in the second section stays as it is. A lookup sees the first section only, so
    // the value has to go there.
    QTest::newRow("key added to the first of two sections")
        << QByteArray("[ayar]\na=1\n[ayar]\nip=old\n") << "new"
        << QByteArray("[ayar]\na=1\nip=new\n[ayar]\nip=old\n");
    QTest::newRow("section added") << QByteArray("[b]\r\nc=2\r\n") << "new"
                                   << QByteArray("[b]\r\nc=2\r\n[ayar]\r\nip=new\r\n");
    QTest::newRow("section added after an unended line")
        << QByteArray("[b]\nc=2") << "new" << QByteArray("[b]\nc=2\n[ayar]\nip=new\n");
    QTest::newRow("lone CR line ends kept")
        << QByteArray("[b]\rc=2\r") << "new" << QByteArray("[b]\rc=2\r[ayar]\rip=new\r");
    // Reading trims bare blanks at the edges, so the value is stored in quotes to come back whole.
    QTest::newRow("blank-edged value quoted")
        << QByteArray("[ayar]\nip=old\n") << " x\t" << QByteArray("[ayar]\nip=\" x\t\"\n");
    // Reading takes off one matching pair of quotes; the added outer pair is the one that goes,
    // leaving 'a'.
    QTest::newRow("quoted value quoted again")
        << QByteArray("[ayar]\nip=old\n") << "'a'" << QByteArray("[ayar]\nip=\"'a'\"\n");
    // There is no line end to copy from the file, so CR LF is used.
    QTest::newRow("empty file") << QByteArray() << "new" << QByteArray("[ayar]\r\nip=new\r\n");
    // The new value is encoded like the rest of the file: Ğ, ğ and € become D0, F0 and 80, while ж
    // has no place in Windows-1254 and becomes a question mark.
    QTest::newRow("1254 stays 1254") << QByteArray("; \xDD\xFE\r\n[ayar]\r\nip=\xDC\r\n") << "Ğğ€ж"
                                     << QByteArray("; \xDD\xFE\r\n[ayar]\r\nip=\xD0\xF0\x80?\r\n");
    QTest::newRow("utf-8 mark kept") << QByteArray("\xEF\xBB\xBF[ayar]\nip=a\n") << "ğ"
                                     << QByteArray("\xEF\xBB\xBF[ayar]\nip=\xC4\x9F\n");
    QTest::newRow("utf-16 stays utf-16")
        << utf16("[ayar]\r\nip=a\r\n") << "Ürün" << utf16("[ayar]\r\nip=Ürün\r\n");
}

void ProfileWriteTest::keepsTheRestOfTheFile() {
    QFETCH(QByteArray, before);
    QFETCH(QString, value);
    QFETCH(QByteArray, after);
    QVERIFY(put(before));
    QVERIFY(write("ayar", "ip", value.toUtf8().constData()));
    QCOMPARE(content(), after);
}

void ProfileWriteTest::newFileIsUtf8() {
    QVERIFY(write("ayar", "ip", "D:\\Dağıtım\\İş.mdb"));
    // With no file to take an encoding from, the text is UTF-8 without a mark, and lines end in CR
    // LF.
    QCOMPARE(content(), QByteArray("[ayar]\r\nip=D:\\Dağıtım\\İş.mdb\r\n"));
}

void ProfileWriteTest::refusesWhatWouldAddLines_data() {
    QTest::addColumn<QByteArray>("section");
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<QByteArray>("value");
    QTest::newRow("line end in value")
        << QByteArray("ayar") << QByteArray("ip") << QByteArray("x\r\n[ayar]\r\nip=y");
    QTest::newRow("CR in value") << QByteArray("ayar") << QByteArray("ip") << QByteArray("x\ry");
    QTest::newRow("LF in key") << QByteArray("ayar") << QByteArray("i\np") << QByteArray("x");
    // Written out, this would be ip=a=x, which reads back as the key ip with the value a=x.
    QTest::newRow("equals in key") << QByteArray("ayar") << QByteArray("ip=a") << QByteArray("x");
    QTest::newRow("key like a section") << QByteArray("ayar") << QByteArray(" [b]") << QByteArray("x");
    QTest::newRow("key like a comment") << QByteArray("ayar") << QByteArray(";ip") << QByteArray("x");
    QTest::newRow("bracket in section") << QByteArray("ay]ar") << QByteArray("ip") << QByteArray("x");
    // Between brackets this would become two section lines, [ayar] and [b].
    QTest::newRow("line end in section") << QByteArray("ayar]\n[b") << QByteArray("ip") << QByteArray("x");
}

void ProfileWriteTest::refusesWhatWouldAddLines() {
    QFETCH(QByteArray, section);
    QFETCH(QByteArray, key);
    QFETCH(QByteArray, value);
    const QByteArray before("[ayar]\r\nip=old\r\n");
    QVERIFY(put(before));
    // Refusal means both a false result and a file with the same bytes as before.
    QVERIFY(!write(section.constData(), key.constData(), value.constData()));
    QCOMPARE(content(), before);
}

void ProfileWriteTest::failsWithoutTouchingAnything() {
    const QString missingFolder = dir_->filePath(QStringLiteral("yok/QEL.dll"));
    QVERIFY(!platform::WritePrivateProfileStringA("ayar", "ip", "x", missingFolder.toUtf8().constData()));
    QVERIFY(!QFileInfo::exists(dir_->filePath(QStringLiteral("yok"))));

    // Here the path names a folder, which must fail and leave the folder standing.
    QVERIFY(!platform::WritePrivateProfileStringA("ayar", "ip", "x", dir_->path().toUtf8().constData()));
    QVERIFY(QFileInfo(dir_->path()).isDir());

    const QByteArray before("[ayar]\r\nip=old\r\n");
    QVERIFY(put(before));
    // The file loses its write permission but the folder keeps its own, so renaming a new file
    // over it would still be possible. The routine has to refuse anyway, for a changed key and for
    // an added one.
    QVERIFY(QFile::setPermissions(path_, QFileDevice::ReadOwner | QFileDevice::ReadGroup));
    QVERIFY(!write("ayar", "ip", "new"));
    QCOMPARE(content(), before);
    QVERIFY(!write("ayar", "other", "new"));
    QCOMPARE(content(), before);
}

void ProfileWriteTest::replacesTheFileWhole() {
    QVERIFY(put("[ayar]\nip=old\n"));
    // Mode 0640 is set explicitly so that the comparison below can tell whether the new file took
    // over the old one's permissions.
    QVERIFY(QFile::setPermissions(path_,
                                  QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup));
    struct stat before {};
    QCOMPARE(::stat(path_.toUtf8().constData(), &before), 0);

    QVERIFY(write("ayar", "ip", "old")); // the same value: the file is left alone
    struct stat same {};
    QCOMPARE(::stat(path_.toUtf8().constData(), &same), 0);
    QCOMPARE(same.st_ino, before.st_ino);

    QVERIFY(write("ayar", "ip", "new"));
    struct stat after {};
    QCOMPARE(::stat(path_.toUtf8().constData(), &after), 0);
    // The old file still exists while its replacement is being made, so the two cannot share an
    // inode number.
    QVERIFY(after.st_ino != before.st_ino); // a new file renamed over the old one
    QCOMPARE(after.st_mode & 0777, before.st_mode & 0777);
    QCOMPARE(content(), QByteArray("[ayar]\nip=new\n"));
    // Hidden names are listed too, so a temporary file left behind would be found.
    QCOMPARE(QDir(dir_->path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{QStringLiteral("QEL.dll")});
}

QTEST_GUILESS_MAIN(ProfileWriteTest)
#include "tst_profilewrite.moc"
