/*
 * Checks ayarlarkayit::ReadSetting and WriteSetting on real files: missing values, the
 * 254-character cut, the file's encoding, and files that must be refused. init() prepares a folder
 * with Turkish letters in its name before each data row, put() writes the starting bytes to file_,
 * and the test then reads, or writes and reads again, through that path. WriteSetting's outcome is
 * judged from a later read, the raw bytes or the file's metadata. The last two tests make their
 * calls through runInChild(), one because a read might never return, the other to write as a user
 * who may not create files in the folder.
 */
#include "ayarlarkayit.h"
#include "childrun.h"
#include "profileformat.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

// ReadSetting and WriteSetting as the look-up uses them: no window, no application object
// beyond this guiless test's own.
class SettingsTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void absentReadsEmpty_data();
    void absentReadsEmpty();
    void valueLength_data();
    void valueLength();
    void turkishPathInEveryEncoding_data();
    void turkishPathInEveryEncoding();
    void editBetweenReads();
    void roundTrip_data();
    void roundTrip();
    void writeIntoMissingFolder();
    void cutInTheFilesOwnEncoding_data();
    void cutInTheFilesOwnEncoding();
    void refusedFileReadsAsMissingAndStays_data();
    void refusedFileReadsAsMissingAndStays();
    void writesInPlaceWhereTheFolderTakesNoNewFile();

private:
    bool put(const QByteArray& content);

    std::unique_ptr<QTemporaryDir> dir_;
    // Path of the settings file inside dir_; init() creates only the folders, so the file does not
    // exist until a test makes it.
    QString file_;
};

// The section and key used by nearly all lookups here; the rows spell the same names out in their
// file contents.
static const QString section = QStringLiteral("ayar");
static const QString key = QStringLiteral("ip");

void SettingsTest::init() {
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
    // The program folder may itself have Turkish letters in its name.
    QVERIFY(QDir(dir_->path()).mkdir(QStringLiteral("Mağaza İşleri")));
    file_ = dir_->filePath(QStringLiteral("Mağaza İşleri/QEL.dll"));
}

bool SettingsTest::put(const QByteArray& content) {
    QFile file(file_);
    // Dropping the old content lets a test call put() twice on the same file without a tail of the
    // first text remaining.
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(content) == content.size();
}

void SettingsTest::absentReadsEmpty_data() {
    QTest::addColumn<bool>("createFile");
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("no settings file") << false << QByteArray();
    QTest::newRow("section without the key") << true << QByteArray("[ayar]\r\nport=1\r\n");
    // The same key under [diger] must not be picked up, although [ayar] exists and is empty.
    QTest::newRow("key only under another section")
        << true << QByteArray("[diger]\r\nip=C:\\a.mdb\r\n[ayar]\r\n");
    QTest::newRow("nothing after the equals sign") << true << QByteArray("[ayar]\r\nip=\r\n");
}

void SettingsTest::absentReadsEmpty() {
    QFETCH(bool, createFile);
    QFETCH(QByteArray, content);
    if (createFile)
        QVERIFY(put(content));
    const QString value = ayarlarkayit::ReadSetting(section, key, file_);
    // A missing file, a missing key and an empty value all look the same to the caller: an empty
    // string.
    QVERIFY(value.isEmpty());
}

void SettingsTest::valueLength_data() {
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("expected");
    const QString a254(254, u'a');
    QTest::newRow("254 characters whole") << a254 << a254;
    QTest::newRow("300 characters cut to 254") << QString(300, u'b') << QString(254, u'b');
    // 252 letters of one byte and one ğ of two make 254 bytes, so the limit is met exactly and
    // nothing is lost.
    QTest::newRow("254 bytes ending in a whole letter")
        << QString(252, u'a') + u'ğ' << QString(252, u'a') + u'ğ';
    // After 253 bytes only one is left, and ğ needs two. It is dropped whole, and the x behind it
    // does not move up into the free byte.
    QTest::newRow("letter across the limit dropped")
        << QString(253, u'a') + QStringLiteral("ğx") << QString(253, u'a');
}

void SettingsTest::valueLength() {
    QFETCH(QString, stored);
    QFETCH(QString, expected);
    QVERIFY(put("[ayar]\r\nip=" + stored.toUtf8() + "\r\n"));
    QCOMPARE(ayarlarkayit::ReadSetting(section, key, file_), expected);
}

void SettingsTest::turkishPathInEveryEncoding_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QByteArray>("rewritten"); // the new value's line as the file must then hold it
    const QString path = QStringLiteral("C:\\Ürün Dağıtım\\İşlem.mdb");
    const QString text = QStringLiteral("[ayar]\r\nip=") + path + QStringLiteral("\r\n");
    const QString line = QStringLiteral("ip=D:\\Şube Ğ\\ıİ.mdb\r\n");
    QTest::newRow("utf-8") << text.toUtf8() << line.toUtf8();
    QTest::newRow("utf-8 with mark") << QByteArray("\xEF\xBB\xBF") + text.toUtf8() << line.toUtf8();
    // The same path as in the other rows, one byte a letter: Ü is DC, ü FC, ğ F0, ı FD, İ DD and ş
    // FE. These bytes do not form valid UTF-8, which tells the two unmarked encodings apart.
    QTest::newRow("windows-1254")
        << QByteArray("[ayar]\r\nip=C:\\\xDCr\xFCn Da\xF0\xFDt\xFDm\\\xDD\xFEle\x6D.mdb\r\n")
        << QByteArray("ip=D:\\\xDEube \xD0\\\xFD\xDD.mdb\r\n");
    // With its default flags the encoder writes no byte-order mark, so the row puts FF FE in front
    // itself, and the expected line can be compared without one.
    QStringEncoder toUtf16(QStringEncoder::Utf16LE);
    const QByteArray utf16Text = toUtf16(text);
    const QByteArray utf16Line = toUtf16(line);
    QTest::newRow("utf-16le") << QByteArray("\xFF\xFE") + utf16Text << utf16Line;
}

void SettingsTest::turkishPathInEveryEncoding() {
    QFETCH(QByteArray, content);
    QFETCH(QByteArray, rewritten);
    QVERIFY(put(content));
    const QString expected = QStringLiteral("C:\\Ürün Dağıtım\\İşlem.mdb");
    QCOMPARE(ayarlarkayit::ReadSetting(section, key, file_), expected);

    // Written back in the file's own encoding, and read back unchanged.
    const QString moved = QStringLiteral("D:\\Şube Ğ\\ıİ.mdb");
    ayarlarkayit::WriteSetting(section, key, moved, file_);
    QCOMPARE(ayarlarkayit::ReadSetting(section, key, file_), moved);
    QFile file(file_);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // Three bytes cover the whole UTF-8 mark. For UTF-16 they are the mark and the first byte of
    // the bracket, and for a file without a mark the start of [ayar], which must not gain one.
    QCOMPARE(bytes.left(3), content.left(3)); // any byte-order mark kept
    // The value's line is the last in the file. Comparing its bytes is needed because reading back
    // would also succeed if the file had been turned into another encoding.
    QVERIFY(bytes.endsWith(rewritten));
}

// Both versions have the same length and are written moments apart, so a value remembered from the
// first read would show up here even if the file's size were checked.
void SettingsTest::editBetweenReads() {
    QVERIFY(put("[ayar]\r\nip=C:\\eski.mdb\r\n"));
    QCOMPARE(ayarlarkayit::ReadSetting(section, key, file_), QStringLiteral("C:\\eski.mdb"));
    QVERIFY(put("[ayar]\r\nip=C:\\yeni.mdb\r\n"));
    QCOMPARE(ayarlarkayit::ReadSetting(section, key, file_), QStringLiteral("C:\\yeni.mdb"));
}

void SettingsTest::roundTrip_data() {
    QTest::addColumn<QByteArray>("existing"); // empty: no file before the write
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("expected");
    QTest::newRow("new file") << QByteArray() << QStringLiteral("C:\\a.mdb") << QStringLiteral("C:\\a.mdb");
    QTest::newRow("replaces the old value")
        << QByteArray("[ayar]\r\nip=C:\\b.mdb\r\n") << QStringLiteral("\\\\kasa\\veri\\Ürün.mdb")
        << QStringLiteral("\\\\kasa\\veri\\Ürün.mdb");
    QTest::newRow("section added to a file")
        << QByteArray("[diger]\r\nip=1\r\n") << QStringLiteral("x") << QStringLiteral("x");
    // Storing an empty value has to clear the old path, not leave it in place.
    QTest::newRow("empty value") << QByteArray("[ayar]\r\nip=C:\\b.mdb\r\n") << QString() << QString();
    // Bare blanks at the edges are trimmed by the profile reader, and one pair of quotes is
    // removed. This row and the next therefore pass only if the value is stored in a way that
    // protects both.
    QTest::newRow("blanks around the value")
        << QByteArray() << QStringLiteral("  C:\\a.mdb ") << QStringLiteral("  C:\\a.mdb ");
    QTest::newRow("quotes around the value")
        << QByteArray() << QStringLiteral("\"C:\\a.mdb\"") << QStringLiteral("\"C:\\a.mdb\"");
    QTest::newRow("254 characters") << QByteArray() << QString(254, u'z') << QString(254, u'z');
    // The write itself reports nothing about the length; the cut to 254 shows when the value is
    // read.
    QTest::newRow("longer values read as 254") << QByteArray() << QString(400, u'z') << QString(254, u'z');
}

void SettingsTest::roundTrip() {
    QFETCH(QByteArray, existing);
    QFETCH(QString, value);
    QFETCH(QString, expected);
    if (!existing.isEmpty())
        QVERIFY(put(existing));
    ayarlarkayit::WriteSetting(section, key, value, file_);
    QCOMPARE(ayarlarkayit::ReadSetting(section, key, file_), expected);
    // Only the row with [diger] gets here: its own ip must still be 1 after the same key was added
    // under [ayar].
    if (existing.contains("[diger]"))
        QCOMPARE(ayarlarkayit::ReadSetting(QStringLiteral("diger"), key, file_), QStringLiteral("1"));
}

// A write to a folder that does not exist must pass quietly and must not create the folder; a read
// from there gives an empty value.
void SettingsTest::writeIntoMissingFolder() {
    const QString missing = dir_->filePath(QStringLiteral("yok/QEL.dll"));
    ayarlarkayit::WriteSetting(section, key, QStringLiteral("x"), missing);
    QVERIFY(!QFileInfo::exists(missing));
    QVERIFY(!QFileInfo::exists(dir_->filePath(QStringLiteral("yok"))));
    QVERIFY(ayarlarkayit::ReadSetting(section, key, missing).isEmpty());
}

// Makes a complete UTF-16LE file from text, adding the mark that the encoder leaves out.
static QByteArray utf16File(const QString& text) {
    QStringEncoder toUtf16(QStringEncoder::Utf16LE);
    return QByteArray("\xFF\xFE") + QByteArray(toUtf16(text));
}

void SettingsTest::cutInTheFilesOwnEncoding_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("expected");
    // Takes raw bytes, so the value passed in decides which encoding the file has; the text around
    // it is plain ASCII.
    const auto line = [](const QByteArray& value) { return "[ayar]\r\nip=" + value + "\r\n"; };
    const auto repeated = [](const QString& text, int times) { return text.repeated(times); };

    // One byte a character: 254 characters, however many of them are Turkish letters.
    QTest::newRow("windows-1254, 200 characters with 100 Ü, whole") << line(QByteArray("\xDC"
                                                                                       "a")
                                                                                .repeated(100))
                                                                    << repeated(QStringLiteral("Üa"), 100);
    // 150 pairs make 300 characters, and the 254 that are kept are 127 pairs. The literal is split
    // after DC because the letter a is also a hex digit and would be read as part of the escape.
    QTest::newRow("windows-1254, 300 characters cut to 254") << line(QByteArray("\xDC"
                                                                                "a")
                                                                         .repeated(150))
                                                             << repeated(QStringLiteral("Üa"), 127);
    // The result takes 762 bytes of UTF-8, so the limit of 254 cannot be applied to the converted
    // text.
    QTest::newRow("windows-1254, 254 euro signs of three UTF-8 bytes each, whole")
        << line(QByteArray(254, '\x80')) << QString(254, u'€');
    // A UTF-16 file counts as the shop's Windows converts it: one byte, so one unit, a character.
    QTest::newRow("utf-16, 254 characters whole")
        << utf16File(QStringLiteral("[ayar]\r\nip=") + QString(254, u'ğ')) << QString(254, u'ğ');
    QTest::newRow("utf-16, 300 characters cut to 254")
        << utf16File(QStringLiteral("[ayar]\r\nip=") + QString(300, u'ğ')) << QString(254, u'ğ');
    // The letter a and 253 of the wide characters make 254, though they occupy 507 units in the
    // file. A cut by units would keep only about half of them.
    QTest::newRow("utf-16, a character outside the 16-bit range counts once, never split")
        << utf16File(QStringLiteral("[ayar]\r\nip=a") + repeated(QStringLiteral("😀"), 300))
        << u'a' + repeated(QStringLiteral("😀"), 253);
    // UTF-8 keeps counting its own bytes.
    QTest::newRow("utf-8, 200 characters with 100 Ü cut at 254 bytes")
        << line(repeated(QStringLiteral("Üa"), 100).toUtf8()) << repeated(QStringLiteral("Üa"), 84) + u'Ü';
}

// In the UTF-8 row a pair Üa takes 3 bytes, so 84 pairs fill 252 and one more Ü brings it to
// exactly 254. The same text in Windows-1254 is 200 characters long and stays whole.
void SettingsTest::cutInTheFilesOwnEncoding() {
    QFETCH(QByteArray, content);
    QFETCH(QString, expected);
    QVERIFY(put(content));
    QCOMPARE(ayarlarkayit::ReadSetting(section, key, file_), expected);
}

namespace {

// What the file system holds under the name, without following a link or opening anything.
QString entryFingerprint(const QString& path) {
    struct stat status {};
    const QByteArray name = QFile::encodeName(path);
    // lstat describes a link itself, not its target. An entry that has vanished gives a text of
    // its own, so the comparison fails and shows what happened.
    if (::lstat(name.constData(), &status) != 0)
        return QStringLiteral("<gone>");
    // The inode number changes when a new file is renamed over the old one, and the modification
    // time when the file is rewritten in place with the same size. The access time is left out
    // because reading alone may change it.
    QString text = QStringLiteral("mode %1 size %2 inode %3 modified %4.%5")
                       .arg(status.st_mode, 0, 8)
                       .arg(status.st_size)
                       .arg(status.st_ino)
                       .arg(status.st_mtim.tv_sec)
                       .arg(status.st_mtim.tv_nsec);
    if (S_ISLNK(status.st_mode))
        text += QStringLiteral(" -> ") + QFile::symLinkTarget(path);
    // The names inside are listed so that a file created in the folder by mistake is seen.
    if (S_ISDIR(status.st_mode))
        text += QStringLiteral(" holding ") +
                QDir(path)
                    .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System)
                    .join(u',');
    return text;
}

bool makeSparse(const QString& path, qint64 size) {
    QFile file(path);
    // Only the first few bytes are written; resize() stretches the file to the wanted size, and
    // the added part reads as zeros. A file system that can store holes needs hardly any space for
    // it, even at 1 GiB. False means the file could not be made, and the test is then skipped.
    return file.open(QIODevice::WriteOnly) && file.write("[ayar]\r\nip=x\r\n") > 0 && file.resize(size);
}

} // namespace

void SettingsTest::refusedFileReadsAsMissingAndStays_data() {
    // Names what the test puts at file_; a kind it does not check for by name, such as limit,
    // becomes a sparse file of exactly the largest accepted size.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("expected");
    QTest::newRow("named pipe") << "fifo" << QString();
    QTest::newRow("link to /dev/zero") << "zero" << QString();
    QTest::newRow("folder") << "folder" << QString();
    QTest::newRow("one byte over the size limit") << "over" << QString();
    QTest::newRow("1 GiB") << "gib" << QString();
    // Read as usual, but a value added would take it past the limit: not written.
    QTest::newRow("at the size limit") << "limit" << QStringLiteral("x");
}

void SettingsTest::refusedFileReadsAsMissingAndStays() {
    QFETCH(QString, kind);
    QFETCH(QString, expected);
    const QByteArray name = QFile::encodeName(file_);
    // No put() here: most of these entries are not ordinary files, and each branch creates the
    // entry itself in the empty folder.
    if (kind == "fifo")
        QCOMPARE(::mkfifo(name.constData(), 0644), 0);
    else if (kind == "zero")
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), file_));
    else if (kind == "folder")
        QVERIFY(QDir().mkdir(file_));
    else if (!makeSparse(file_, kind == "gib"    ? qint64(1) << 30
                                : kind == "over" ? platform::maxProfileFileBytes + 1
                                                 : platform::maxProfileFileBytes))
        QSKIP("this file system cannot hold the sparse file");
    // Taken once the entry is complete and before the child starts, so a difference later can only
    // come from the read or the write.
    const QString before = entryFingerprint(file_);

    // In a child process: on a file that blocks or never ends, the read would not come back.
    const ChildRun run = runInChild([&] {
        // The read comes first, so the returned value is the one from before the write attempt.
        // For the file at the limit, replacing x with the 11 characters of the new path would add
        // 10 bytes, which is why that write must be refused too.
        const QString value = ayarlarkayit::ReadSetting(section, key, file_);
        ayarlarkayit::WriteSetting(section, key, QStringLiteral("C:\\yeni.mdb"), file_);
        return value.toUtf8();
    });
    // Checked before the output, so a child that did not come back is reported with its own reason
    // and not as a wrong value.
    QVERIFY2(run.finished, qPrintable(run.failure));
    QCOMPARE(QString::fromUtf8(run.output), expected);
    QCOMPARE(entryFingerprint(file_), before);
}

// Covers the case where no new file can be created beside the old one: the value must then be
// written into the existing file, keeping its inode, owner, mode and all other bytes.
void SettingsTest::writesInPlaceWhereTheFolderTakesNoNewFile() {
    // Root may create files in any folder, so as root the write runs as the user nobody, who
    // owns the file but not the folder.
    const bool root = ::geteuid() == 0;
    if (root && !canRunAsNobody())
        QSKIP("running as root, and there is no user nobody to write as");
    const QString folder = QFileInfo(file_).absolutePath();
    QVERIFY(put("; \xDE"
                "ube 3\r\n[ayar]\r\nip=C:\\\xDCr\xFCn.mdb\r\nx=1\r\n")); // Windows-1254
    QVERIFY(QFile::setPermissions(file_,
                                  QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup));
    // Without root the test's own user already owns the file, so nothing has to change hands.
    if (root) {
        const struct passwd* nobody = ::getpwnam("nobody");
        QVERIFY(nobody && ::chown(QFile::encodeName(file_).constData(), nobody->pw_uid, nobody->pw_gid) == 0);
    }
    // These bits are 0755. The outer folder gets them so that another user can pass through to the
    // file; the inner one gets 0555, which still allows entering and listing but not creating,
    // renaming or deleting names.
    const QFileDevice::Permissions open =
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner | QFileDevice::ReadGroup |
        QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::ExeOther;
    QVERIFY(QFile::setPermissions(dir_->path(), open));
    QVERIFY(QFile::setPermissions(folder, open & ~QFileDevice::WriteOwner));
    // Recorded after the changes of owner and mode, so the later comparison sees only what the
    // write did.
    struct stat before {};
    QCOMPARE(::stat(QFile::encodeName(file_).constData(), &before), 0);

    ChildLimits asNobody;
    asNobody.asNobody = true;
    const ChildRun run = runInChild(
        [&] {
            // Written and read back by the same user in the same child, so the value returned
            // shows that the file remained readable for its owner.
            ayarlarkayit::WriteSetting(section, key, QStringLiteral("D:\\Şube Ğ.mdb"), file_);
            return ayarlarkayit::ReadSetting(section, key, file_).toUtf8();
        },
        asNobody);
    // Comes before any check on the result: a failed check leaves the function at once, and
    // without write permission on the folder its file could not be removed when the temporary
    // folder is deleted.
    QVERIFY(QFile::setPermissions(folder, open));

    QVERIFY2(run.finished, qPrintable(run.failure));
    QCOMPARE(QString::fromUtf8(run.output), QStringLiteral("D:\\Şube Ğ.mdb"));
    QFile file(file_);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The comment line and x=1 are unchanged, and the new value is in Windows-1254 like the rest,
    // with Ş as DE and Ğ as D0.
    QCOMPARE(file.readAll(), QByteArray("; \xDE"
                                        "ube 3\r\n[ayar]\r\nip=D:\\\xDE"
                                        "ube \xD0.mdb\r\nx=1\r\n"));
    struct stat after {};
    QCOMPARE(::stat(QFile::encodeName(file_).constData(), &after), 0);
    // An equal inode number shows that the file was written in place and not replaced.
    QCOMPARE(after.st_ino, before.st_ino);
    QCOMPARE(after.st_uid, before.st_uid);
    QCOMPARE(after.st_mode, before.st_mode);
    QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList{QStringLiteral("QEL.dll")});
}

// Runs the tests with a core application object only, so no display is needed. The class is
// declared in a source file, so the moc output has to be included after it.
QTEST_GUILESS_MAIN(SettingsTest)
#include "tst_settings.moc"
