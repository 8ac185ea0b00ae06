#include "ayarlarkayit.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>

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

private:
    bool put(const QByteArray& content);

    std::unique_ptr<QTemporaryDir> dir_;
    QString file_;
};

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
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(content) == content.size();
}

void SettingsTest::absentReadsEmpty_data() {
    QTest::addColumn<bool>("createFile");
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("no settings file") << false << QByteArray();
    QTest::newRow("section without the key") << true << QByteArray("[ayar]\r\nport=1\r\n");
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
    QVERIFY(value.isEmpty());
}

void SettingsTest::valueLength_data() {
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("expected");
    const QString a254(254, u'a');
    QTest::newRow("254 characters whole") << a254 << a254;
    QTest::newRow("300 characters cut to 254") << QString(300, u'b') << QString(254, u'b');
    QTest::newRow("254 bytes ending in a whole letter")
        << QString(252, u'a') + u'ğ' << QString(252, u'a') + u'ğ';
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
    QTest::newRow("windows-1254")
        << QByteArray("[ayar]\r\nip=C:\\\xDCr\xFCn Da\xF0\xFDt\xFDm\\\xDD\xFEle\x6D.mdb\r\n")
        << QByteArray("ip=D:\\\xDEube \xD0\\\xFD\xDD.mdb\r\n");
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
    QCOMPARE(bytes.left(3), content.left(3)); // any byte-order mark kept
    QVERIFY(bytes.endsWith(rewritten));
}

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
    QTest::newRow("empty value") << QByteArray("[ayar]\r\nip=C:\\b.mdb\r\n") << QString() << QString();
    QTest::newRow("blanks around the value")
        << QByteArray() << QStringLiteral("  C:\\a.mdb ") << QStringLiteral("  C:\\a.mdb ");
    QTest::newRow("quotes around the value")
        << QByteArray() << QStringLiteral("\"C:\\a.mdb\"") << QStringLiteral("\"C:\\a.mdb\"");
    QTest::newRow("254 characters") << QByteArray() << QString(254, u'z') << QString(254, u'z');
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
    if (existing.contains("[diger]"))
        QCOMPARE(ayarlarkayit::ReadSetting(QStringLiteral("diger"), key, file_), QStringLiteral("1"));
}

void SettingsTest::writeIntoMissingFolder() {
    const QString missing = dir_->filePath(QStringLiteral("yok/QEL.dll"));
    ayarlarkayit::WriteSetting(section, key, QStringLiteral("x"), missing);
    QVERIFY(!QFileInfo::exists(missing));
    QVERIFY(!QFileInfo::exists(dir_->filePath(QStringLiteral("yok"))));
    QVERIFY(ayarlarkayit::ReadSetting(section, key, missing).isEmpty());
}

QTEST_GUILESS_MAIN(SettingsTest)
#include "tst_settings.moc"
