/*
 * Checks how a password is read from a key file: which bytes of it count, which file modes are
 * accepted, and which state comes back when it cannot be used. Qt Test calls init before every
 * row, so each starts in an empty temporary folder. Tests that need a regular file create it with
 * writeKey, then pass its path to readPasswordSetting and compare the state and, where it matters,
 * the password. chmod and mkfifo tie these tests to a POSIX system.
 */
#include "passwordsetting.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <sys/stat.h>
#include <sys/types.h>

using platform::PasswordSetting;
using platform::readPasswordSetting;

// Lets the state be a column of test data, which Qt Test stores through the meta-type system.
Q_DECLARE_METATYPE(PasswordSetting::State)

class PasswordSettingTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void readsFirstLine_data();
    void readsFirstLine();
    void refusesWhatOthersMayRead_data();
    void refusesWhatOthersMayRead();
    void missingFile();
    void fails_data();
    void fails();

private:
    QString writeKey(const QByteArray& bytes, QFile::Permissions permissions);

    std::unique_ptr<QTemporaryDir> folder;
};

// Replacing the pointer deletes the previous folder with all it holds, so a file, FIFO or mode
// from one row cannot reach the next.
void PasswordSettingTest::init() {
    folder = std::make_unique<QTemporaryDir>();
    QVERIFY(folder->isValid());
}

// Needs the folder from init. It stops with qFatal because QVERIFY returns without a value, which
// a function returning QString cannot do.
QString PasswordSettingTest::writeKey(const QByteArray& bytes, QFile::Permissions permissions) {
    const QString path = folder->filePath(QStringLiteral("QEL.key"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write the key file");
    file.close();
    file.setPermissions(permissions);
    return path;
}

// Mode 0600, which the permission check accepts, so tests of the content are decided by the
// content alone.
constexpr QFile::Permissions ownerOnly = QFile::ReadOwner | QFile::WriteOwner;

void PasswordSettingTest::readsFirstLine_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("password");
    QTest::newRow("no line end") << QByteArray("gizli") << "gizli";
    QTest::newRow("LF") << QByteArray("gizli\n") << "gizli";
    QTest::newRow("CR LF") << QByteArray("gizli\r\n") << "gizli";
    // A lone CR ends the line too, so rest is not part of the password.
    QTest::newRow("CR") << QByteArray("gizli\rrest") << "gizli";
    QTest::newRow("only the first line") << QByteArray("gizli\nikinci\n") << "gizli";
    // Only the line end is cut off; blanks may belong to the password.
    QTest::newRow("blanks kept") << QByteArray(" a b \n") << " a b ";
    QTest::newRow("connection-string characters") << QByteArray("a;b=\"c'\n") << "a;b=\"c'";
    QTest::newRow("UTF-8 Turkish") << QByteArray("\xC5\x9E"
                                                 "ifre\xC4\xB0\xC4\xB1\xC4\x9F\n")
                                   << "Şifreİığ";
    QTest::newRow("byte order mark dropped") << QByteArray("\xEF\xBB\xBFgizli\r\n") << "gizli";
    // An empty file, like an empty first line, is Ok with an empty password, which keeps it apart
    // from Missing and Unreadable.
    QTest::newRow("empty file") << QByteArray() << "";
    QTest::newRow("empty first line") << QByteArray("\ngizli") << "";
}

void PasswordSettingTest::readsFirstLine() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, password);
    const PasswordSetting setting = readPasswordSetting(writeKey(bytes, ownerOnly));
    QCOMPARE(setting.state, PasswordSetting::State::Ok);
    QCOMPARE(setting.password, password);
}

void PasswordSettingTest::refusesWhatOthersMayRead_data() {
    QTest::addColumn<int>("mode");
    QTest::addColumn<PasswordSetting::State>("state");
    QTest::newRow("0600") << 0600 << PasswordSetting::State::Ok;
    QTest::newRow("0400") << 0400 << PasswordSetting::State::Ok;
    // Write permission alone is enough to refuse: the group could replace the password without
    // being able to read it. In these rows Ok goes only with modes whose last two octal digits are
    // 0.
    QTest::newRow("0620 group may write only") << 0620 << PasswordSetting::State::Refused;
    QTest::newRow("0602 others may write only") << 0602 << PasswordSetting::State::Refused;
    QTest::newRow("0622 both may write") << 0622 << PasswordSetting::State::Refused;
    QTest::newRow("0700 owner may run it") << 0700 << PasswordSetting::State::Ok;
    QTest::newRow("0640 group may read") << 0640 << PasswordSetting::State::Refused;
    QTest::newRow("0604 others may read") << 0604 << PasswordSetting::State::Refused;
    QTest::newRow("0644") << 0644 << PasswordSetting::State::Refused;
}

void PasswordSettingTest::refusesWhatOthersMayRead() {
    QFETCH(int, mode);
    QFETCH(PasswordSetting::State, state);
    const QString path = writeKey("gizli\n", ownerOnly);
    // The mode is set after writing, because a file made 0400 first could not be opened for
    // writing by an ordinary user. chmod also sets the bits exactly, whatever the umask.
    QCOMPARE(::chmod(QFile::encodeName(path).constData(), static_cast<mode_t>(mode)), 0);
    const PasswordSetting setting = readPasswordSetting(path);
    QCOMPARE(setting.state, state);
    // A refused file must not hand over its password along with the state.
    if (state != PasswordSetting::State::Ok)
        QVERIFY(setting.password.isEmpty());
}

void PasswordSettingTest::missingFile() {
    QCOMPARE(readPasswordSetting(folder->filePath(QStringLiteral("QEL.key"))).state,
             PasswordSetting::State::Missing);
    // A missing parent folder counts as a missing file, not as a read error.
    QCOMPARE(readPasswordSetting(folder->filePath(QStringLiteral("yok/QEL.key"))).state,
             PasswordSetting::State::Missing);
}

void PasswordSettingTest::fails_data() {
    QTest::addColumn<QString>("what");
    QTest::newRow("a folder") << "folder";
    // A plain blocking open of a FIFO waits for a writer, and none comes here, so a reader that
    // opened it that way would never return.
    QTest::newRow("a FIFO, without hanging") << "fifo";
    // The byte DE opens a two-byte UTF-8 sequence, but the i after it cannot continue one, so
    // decoding must fail and not substitute a character.
    QTest::newRow("not UTF-8") << "latin1";
    // 8192 letters with no line end. The line must be reported as unreadable, not cut short and
    // returned as a wrong password.
    QTest::newRow("first line too long") << "long";
}

void PasswordSettingTest::fails() {
    QFETCH(QString, what);
    const QString path = folder->filePath(QStringLiteral("QEL.key"));
    if (what == QLatin1String("folder"))
        QVERIFY(QDir(folder->path()).mkdir(QStringLiteral("QEL.key")));
    else if (what == QLatin1String("fifo"))
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    else if (what == QLatin1String("latin1"))
        writeKey("\xDE"
                 "ifre\n",
                 ownerOnly);
    else
        writeKey(QByteArray(8192, 'a'), ownerOnly);
    const PasswordSetting setting = readPasswordSetting(path);
    QCOMPARE(setting.state, PasswordSetting::State::Unreadable);
    QVERIFY(setting.password.isEmpty());
}

QTEST_GUILESS_MAIN(PasswordSettingTest)
#include "tst_passwordsetting.moc"
