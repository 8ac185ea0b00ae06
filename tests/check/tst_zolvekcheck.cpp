// zolvek-check on program folders set up the ways installers get them wrong (and right): the
// exit status names the first stage the look-up would fail at, the messages name file and fix,
// and no password ever reaches the output.

#include "checkrun.h"
#include "indexbytefiles.h"
#include "profileformat.h"
#include "ptypair.h"
#include "slidefiles.h"
#include "slidepicture.h"
#include "tempprogramfolder.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

using zolvek::testsupport::DatabaseOptions;
using zolvek::testsupport::TempProgramFolder;

namespace {

// The first price needs both a thousands separator and decimals, so the locale shows in it:
// 12000.5 comes out as 12.000,50 in Turkish and as 12,000.50 in English. Tests look for these
// barcodes, names and prices word for word, so a change here has to be made in their fragments
// too.
const QString products = QStringLiteral("barkod;urun;satis\n"
                                        "8690000000011;Çay 1 kg;12000.5\n"
                                        "8690000000028;Şeker;45.5\n");
// 60 000 products with long names: a table of more than 4 MiB, which a look-up without an index
// reads whole at every scan.
QString largeProducts() {
    // Row i gets the barcode 869 plus i in ten digits, 13 in all, and a price from 1.25 to 900.25
    // that starts again after 900 rows: i = 899 gives 900.25 and i = 900 gives 1.25. The barcodes
    // are all different.
    QString csv = QStringLiteral("barkod;urun;satis\n");
    for (int i = 0; i < 60000; ++i)
        csv += QStringLiteral("869%1;Ürün %1 uzun bir adla, rafta aranan bir şey, kutusu büyük;%2.25\n")
                   .arg(i, 10, 10, QLatin1Char('0'))
                   .arg(i % 900 + 1);
    return csv;
}
// The database is locked with storedPassword; givenPassword is the wrong one that some tests put
// into QEL.key. They are unusual words on purpose of the search in verifyNoPassword(), which would
// be useless with a word the report itself contains.
const QString storedPassword = QStringLiteral("Gizli-Parola7");
const QString givenPassword = QStringLiteral("Yanlis-Parola9");

enum class Setup {
    NoSettingsFile,
    SettingsIsFolder,
    SettingsIsFifo,
    SettingsIsDevice,
    SettingsTooLarge,
    NoSectionAyar,
    IpInOtherSection,
    EmptyIp,
    IpCutAt254,
    DrivePath,
    UncPath,
    SlashUncPath,
    NoSettingsAndKeyRefused,
    DatabaseMissing,
    DatabaseIsFolder,
    NotJet,
    NewerFormat,
    Truncated,
    TruncatedAccessFile,
    DamagedDefinition,
    PricesMisread,
    NamesMissing,
    KeyMissing,
    KeyGroupReadable,
    KeyOthersWritable,
    WrongPassword,
    KeyRefusedAndDatabaseMissing,
    ColumnMissing,
    TableRenamed,
    TableRenamedNoBarcodes,
    ExponentBarcodes,
    ExponentBarcodesDotted,
    UrlWithPassword,
    UrlWithPasswordOption,
    ServerOff,
    ExcelFileNamed,
    FstabShareNotMounted,
    FstabShareWithBlankNotMounted,
    FstabShareMounted,
};

// Writes back over the file without cutting it, so `from` and `to` must have the same number of
// bytes: a shorter text would leave old bytes at the end, and any other length would shift the
// database's pages. The callers keep to this, as with urunler and stoklar, 14 bytes each in
// UTF-16. A text that is not found counts as a failure, so that no test runs on an unchanged
// database.
bool replaceAll(const QString& path, const QByteArray& from, const QByteArray& to) {
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite))
        return false;
    QByteArray bytes = file.readAll();
    if (!bytes.contains(from))
        return false;
    bytes.replace(from, to);
    // Reading has left the position at the end of the file; without the seek the changed bytes
    // would be appended.
    return file.seek(0) && file.write(bytes) == bytes.size();
}

// Gives the string's code units as they lie in memory, in the byte order of the machine: on a
// little-endian PC "satis" becomes 10 bytes, each letter followed by a zero byte. That is the form
// in which the tests search a database for names and barcodes.
QByteArray utf16(const QString& text) {
    return QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
}

// Keeps the first `keep` bytes of the file (all of it when negative), then puts `patch` at `at`.
bool rewrite(const QString& path, qint64 keep, qint64 at = 0, const QByteArray& patch = {}) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // A file shorter than `keep` gives what it has, without an error.
    QByteArray bytes = keep < 0 ? file.readAll() : file.read(keep);
    file.close();
    // The patch must lie inside the bytes that were kept, so it overwrites and never lengthens the
    // file. With the default arguments the patch is empty and this passes.
    if (at + patch.size() > bytes.size())
        return false;
    bytes.replace(at, patch.size(), patch);
    // Truncate is what makes a shortened file short: with keep = 100 the file ends up at exactly
    // 100 bytes, the size the expected message quotes.
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

bool writeText(const QString& path, const QByteArray& text) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(text) == text.size();
}

// Pages are counted from 0 and are 4096 bytes long here, so page 3 covers bytes 12288 to 16383.
// Opening with ReadWrite leaves the other pages as they were.
bool overwritePage(const QString& path, qint64 page) {
    QFile file(path);
    return file.open(QIODevice::ReadWrite) && file.seek(page * 4096) &&
           file.write(QByteArray(4096, '\xAB')) == 4096;
}

// One bit of the table definition on page 3 turns satis from Currency (05) into Double (07),
// which has the same length: every price then reads as about 1e-319. The column descriptor is
// the one of type 05 for column 2, right after urun's (Text, 0A, column 1); 25 bytes each.
bool misreadPrices(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite) || !file.seek(3 * 4096))
        return false;
    QByteArray page = file.read(4096);
    const auto u16 = [&](qsizetype at) { return quint8(page[at]) | quint8(page[at + 1]) << 8; };
    for (qsizetype at = 25; at + 25 <= page.size(); ++at) {
        if (page[at] == '\x05' && u16(at + 5) == 2 && page[at - 25] == '\x0A' && u16(at - 20) == 1) {
            page[at] = '\x07';
            return file.seek(3 * 4096) && file.write(page) == page.size();
        }
    }
    return false;
}

// The database and QEL.key get the same password, so whatever the check objects to afterwards
// comes from the permissions of the key or from what the caller changes next, not from the
// password.
bool protectedFolder(TempProgramFolder& folder, QFileDevice::Permissions keyPermissions) {
    DatabaseOptions options;
    options.password = storedPassword;
    return folder.install(products, options) && folder.writePasswordSetting(storedPassword, keyPermissions);
}

// In octal these are 0600 and 0640. The second is the value that the "QEL.key group-readable" row
// expects to read in the message.
const QFileDevice::Permissions ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
const QFileDevice::Permissions groupReadable = ownerOnly | QFileDevice::ReadGroup;

// Empty when the variable is not set. A path that is returned may still lead to no file, so
// callers test for existence before they use it and skip the test otherwise.
QString sharedFile(const QString& name) {
    const QString folder = qEnvironmentVariable("ZOLVEK_SHARED_TESTDATA");
    return folder.isEmpty() ? QString() : QDir(folder).filePath(name);
}

// A database of n generated rows (barcode i in 13 digits, name "Ürün i", price i / 100), named by
// QEL.dll; its path, or empty.
QString installGenerated(TempProgramFolder& folder, int rows, const QStringList& options = {}) {
    const QString database = folder.filePath(QStringLiteral("urunler.mdb"));
    QProcess mkdb;
    mkdb.start(zolvek::testsupport::mkdbProgram(),
               options + QStringList{QStringLiteral("--generate"), QString::number(rows), database});
    // waitForFinished() also returns false when the program could not be started, so that case
    // ends in an empty path as well.
    const bool written =
        mkdb.waitForFinished(120000) && mkdb.exitStatus() == QProcess::NormalExit && mkdb.exitCode() == 0;
    // QEL.dll is written only once the database is complete. No password is set and this function
    // writes no QEL.key.
    return written && folder.writeSettings(database) ? database : QString();
}

bool prepare(TempProgramFolder& folder, Setup setup) {
    switch (setup) {
    case Setup::NoSettingsFile:
        return folder.install(products) && QFile::remove(folder.filePath(QStringLiteral("QEL.dll")));
    case Setup::SettingsIsFolder:
        return QDir(folder.path()).mkdir(QStringLiteral("QEL.dll"));
    case Setup::SettingsIsFifo:
        return ::mkfifo(QFile::encodeName(folder.filePath(QStringLiteral("QEL.dll"))).constData(), 0644) == 0;
    case Setup::SettingsIsDevice:
        return QFile::link(QStringLiteral("/dev/zero"), folder.filePath(QStringLiteral("QEL.dll")));
    case Setup::SettingsTooLarge:
        // A usable [ayar] at its start, then a sparse tail past the limit.
        return folder.install(products) &&
               QFile::resize(folder.filePath(QStringLiteral("QEL.dll")), platform::maxProfileFileBytes + 1);
    case Setup::NoSectionAyar:
        return folder.writeSettingsText("[baska]\nip=/tmp/urunler.mdb\n");
    case Setup::IpInOtherSection:
        return folder.writeSettingsText("[ayar]\nyazici=1\n[eski]\nip=/tmp/urunler.mdb\n");
    case Setup::EmptyIp:
        return folder.writeSettingsText("[ayar]\nip=\n");
    case Setup::IpCutAt254:
        return folder.writeSettingsText("[ayar]\nip=/" + QByteArray(300, 'a') + "/urunler.mdb\n");
    case Setup::DrivePath:
        return folder.writeSettingsText("[ayar]\nip=C:\\Satis\\urunler.mdb\n");
    case Setup::UncPath:
        return folder.writeSettingsText("[ayar]\nip=\\\\KASA\\satis\\urunler.mdb\n");
    case Setup::SlashUncPath:
        return folder.writeSettingsText("[ayar]\nip=//KASA/satis/urunler.mdb\n");
    case Setup::NoSettingsAndKeyRefused:
        return folder.writePasswordSetting(storedPassword, groupReadable);
    case Setup::DatabaseMissing:
        return folder.writeSettings(folder.filePath(QStringLiteral("yok.mdb")));
    case Setup::DatabaseIsFolder:
        return QDir(folder.path()).mkdir(QStringLiteral("urunler.mdb")) &&
               folder.writeSettings(folder.filePath(QStringLiteral("urunler.mdb")));
    case Setup::NotJet: {
        QFile text(folder.filePath(QStringLiteral("urunler.mdb")));
        return text.open(QIODevice::WriteOnly) && text.write(QByteArray(8192, 'x')) == 8192 &&
               folder.writeSettings(text.fileName());
    }
    case Setup::NewerFormat:
        // The signature of an .accdb file with a version byte no known Access writes.
        return folder.install(products) && rewrite(folder.filePath(QStringLiteral("urunler.mdb")), -1, 4,
                                                   QByteArrayLiteral("Standard ACE DB\0\x04"));
    case Setup::Truncated:
        return folder.install(products) && rewrite(folder.filePath(QStringLiteral("urunler.mdb")), 100);
    case Setup::TruncatedAccessFile: {
        const QString copy = folder.filePath(QStringLiteral("access2000-plain.mdb"));
        return QFile::copy(sharedFile(QStringLiteral("access2000-plain.mdb")), copy) &&
               QFile::setPermissions(copy, QFileDevice::ReadOwner | QFileDevice::WriteOwner) &&
               rewrite(copy, 100) && folder.writeSettings(copy);
    }
    case Setup::DamagedDefinition:
        // Page 3 holds the table definition of urunler in what zolvek-mkdb writes.
        return folder.install(products) && overwritePage(folder.filePath(QStringLiteral("urunler.mdb")), 3);
    case Setup::PricesMisread:
        return folder.install(products) && misreadPrices(folder.filePath(QStringLiteral("urunler.mdb")));
    case Setup::NamesMissing:
        return folder.install(QStringLiteral("barkod;urun;satis\n8690000000011;;12\n8690000000028;;45.5\n"
                                             "8690000000035;Tuz;3\n"));
    case Setup::KeyMissing:
        return protectedFolder(folder, ownerOnly) &&
               QFile::remove(folder.filePath(QStringLiteral("QEL.key")));
    case Setup::KeyGroupReadable:
        return protectedFolder(folder, groupReadable);
    case Setup::KeyOthersWritable:
        return protectedFolder(folder, ownerOnly | QFileDevice::WriteOther);
    case Setup::WrongPassword:
        return protectedFolder(folder, ownerOnly) && folder.writePasswordSetting(givenPassword);
    case Setup::KeyRefusedAndDatabaseMissing:
        return folder.writeSettings(folder.filePath(QStringLiteral("yok.mdb"))) &&
               folder.writePasswordSetting(storedPassword, groupReadable);
    case Setup::ColumnMissing:
        return folder.install(products) &&
               replaceAll(folder.filePath(QStringLiteral("urunler.mdb")), utf16(QStringLiteral("satis")),
                          utf16(QStringLiteral("fiyat")));
    case Setup::TableRenamed:
        return folder.install(products) &&
               replaceAll(folder.filePath(QStringLiteral("urunler.mdb")), utf16(QStringLiteral("urunler")),
                          utf16(QStringLiteral("stoklar")));
    case Setup::TableRenamedNoBarcodes:
        return folder.install(QStringLiteral("barkod;urun;satis\nÇAY-1;Çay;12\nŞEKER;Şeker;45\n")) &&
               replaceAll(folder.filePath(QStringLiteral("urunler.mdb")), utf16(QStringLiteral("urunler")),
                          utf16(QStringLiteral("notlar1")));
    case Setup::UrlWithPassword:
        return folder.writeSettingsText("[ayar]\nip=postgresql://kiosk:" + storedPassword.toUtf8() +
                                        "@db.magaza.lan/magaza\n");
    case Setup::UrlWithPasswordOption:
        return folder.writeSettingsText("[ayar]\nip=mysql://kiosk@db.magaza.lan/magaza?ssl-mode=REQUIRED&Password=" +
                                        storedPassword.toUtf8() + "\n");
    case Setup::ServerOff:
        // Nothing listens on port 1: the connection is refused at once.
        return folder.writeSettings(QStringLiteral("postgresql://kiosk@127.0.0.1:1/magaza")) &&
               folder.writePasswordSetting(storedPassword);
    case Setup::ExcelFileNamed: {
        // A workbook is a zip archive; its first bytes are the zip's.
        QFile workbook(folder.filePath(QStringLiteral("fiyatlar.xlsx")));
        return workbook.open(QIODevice::WriteOnly) &&
               workbook.write(QByteArray("PK\x03\x04\x14\x00\x06\x00") + QByteArray(8192, 'x')) > 0 &&
               folder.writeSettings(workbook.fileName());
    }
    case Setup::FstabShareNotMounted:
    case Setup::FstabShareWithBlankNotMounted:
    case Setup::FstabShareMounted: {
        // The system's files under root/ (ZOLVEK_CHECK_ROOT); what is mounted is the real table.
        const QString mountPoint = setup == Setup::FstabShareMounted ? QStringLiteral("/proc")
                                   : setup == Setup::FstabShareNotMounted ? folder.filePath(QStringLiteral("dukkan"))
                                                                          : folder.filePath(QStringLiteral("satış payı"));
        QByteArray field = mountPoint.toUtf8();
        field.replace(' ', "\\040");
        return QDir(folder.path()).mkpath(QStringLiteral("root/etc")) &&
               writeText(folder.filePath(QStringLiteral("root/etc/fstab")),
                         "# <file system> <mount point> <type> <options> <dump> <pass>\n"
                         "UUID=1234 / ext4 errors=remount-ro 0 1\n"
                         "//KASA/satis\t" + field + "  cifs ro,credentials=/root/.kasa,nofail 0 0\n") &&
               folder.writeSettings(mountPoint + QStringLiteral("/yok/urunler.mdb"));
    }
    case Setup::ExponentBarcodes:
    case Setup::ExponentBarcodesDotted: {
        // zolvek-mkdb refuses such barcodes; a sales program or an import writes them, so the
        // file is patched after it is written (Jet 4.0 text is UTF-16, unindexed here).
        const QString form = setup == Setup::ExponentBarcodes ? QStringLiteral("8,69E+12") : QStringLiteral("8.69e+12");
        DatabaseOptions options;
        options.mkdbOptions = {QStringLiteral("--index"), QStringLiteral("none")};
        return folder.install(QStringLiteral("barkod;urun;satis\n8690000000011;Çay;12\nXXXXXXXX;Şeker;45\n"
                                             "YYYYYYYY;Un;9\n"),
                              options) &&
               replaceAll(folder.filePath(QStringLiteral("urunler.mdb")), utf16(QStringLiteral("XXXXXXXX")),
                          utf16(form)) &&
               replaceAll(folder.filePath(QStringLiteral("urunler.mdb")), utf16(QStringLiteral("YYYYYYYY")),
                          utf16(form));
    }
    }
    return false;
}

// Looks for both passwords in both outputs, whichever of them the folder uses. A failing QVERIFY2
// returns from this helper only: the calling test is marked as failed, but its next lines still
// run.
void verifyNoPassword(const CheckRun& run) {
    for (const QString& password : {storedPassword, givenPassword}) {
        QVERIFY2(!run.out.contains(password), "a password reached standard output");
        QVERIFY2(!run.err.contains(password), "a password reached standard error");
    }
}

// Each fragment must be in the output; one that begins with "!" must not be.
void verifyFragments(const CheckRun& run, const QStringList& fragments) {
    // Only standard output is searched, and letter case counts. The first fragment that fails ends
    // the loop, so later ones go unreported until it is mended.
    for (const QString& fragment : fragments) {
        // The exclamation mark is a sign for this function and is cut off before the search. Both
        // messages fill %1 and %2 in one call, so a percent sign in the program's output is not
        // taken for a place to fill.
        if (fragment.startsWith(QLatin1Char('!')))
            QVERIFY2(!run.out.contains(fragment.mid(1)),
                     qPrintable(QStringLiteral("unwanted \"%1\" in:\n%2").arg(fragment.mid(1), run.out)));
        else
            QVERIFY2(run.out.contains(fragment),
                     qPrintable(QStringLiteral("missing \"%1\" in:\n%2").arg(fragment, run.out)));
    }
}

} // namespace

// QTest keeps the values of a data column by their meta type, so addColumn<Setup>() and
// QFETCH(Setup, ...) need this declaration.
Q_DECLARE_METATYPE(Setup)
Q_DECLARE_METATYPE(zolvek::testsupport::IndexByte)

class TestZolvekCheck : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void failingStage_data();
    void failingStage();
    void workingFolder_data();
    void workingFolder();
    void slides_data();
    void slides();
    void priceFormat_data();
    void priceFormat();
    void barcodeOnly_data();
    void barcodeOnly();
    void otherForms_data();
    void otherForms();
    void masksAndSerialScanner_data();
    void masksAndSerialScanner();
    void accdbWrongPassword();
    void commandLine_data();
    void commandLine();
    void ownFolderByDefault();
    void progressGoesToStandardError();
    void damagedDataPages_data();
    void damagedDataPages();
    void damagedIndex_data();
    void damagedIndex();
    void realAccessFiles_data();
    void realAccessFiles();
    void windowUserPermissions_data();
    void windowUserPermissions();
};

// Without these programs the tests would fail one by one with status -1 or an unwritten database.
// Stopping here names the real cause once.
void TestZolvekCheck::initTestCase() {
    QVERIFY2(QFileInfo(QStringLiteral(ZOLVEK_CHECK_PROGRAM)).isExecutable(), ZOLVEK_CHECK_PROGRAM);
    QVERIFY2(QFileInfo(zolvek::testsupport::mkdbProgram()).isExecutable(), "zolvek-mkdb is not built");
}

void TestZolvekCheck::failingStage_data() {
    QTest::addColumn<Setup>("setup");
    QTest::addColumn<int>("status");
    QTest::addColumn<QStringList>("fragments");

    QTest::newRow("no QEL.dll") << Setup::NoSettingsFile << 1
                                << QStringList{"QEL.dll yok", "QEL.dll.example"};
    const QString treatedAsMissing = QStringLiteral("pencere onu okumaz, QEL.dll yokmuş gibi çalışır");
    const QString plainFile = QStringLiteral("yerine düz bir metin dosyası koyun: ");
    QTest::newRow("QEL.dll is a folder")
        << Setup::SettingsIsFolder << 1
        << QStringList{"QEL.dll bir klasör, düz bir dosya değil", treatedAsMissing, plainFile};
    QTest::newRow("QEL.dll is a named pipe")
        << Setup::SettingsIsFifo << 1
        << QStringList{"QEL.dll bir adlandırılmış boru (FIFO), düz bir dosya değil", treatedAsMissing,
                       "onu kaldırın ve " + plainFile};
    QTest::newRow("QEL.dll links to a device")
        << Setup::SettingsIsDevice << 1
        << QStringList{"QEL.dll bir aygıt (/dev/zero dosyasına bağlantı)", treatedAsMissing, plainFile};
    QTest::newRow("QEL.dll over the size limit")
        << Setup::SettingsTooLarge << 1
        << QStringList{QStringLiteral("QEL.dll çok büyük: %1 bayt, ayar dosyası en çok %2 bayt")
                           .arg(platform::maxProfileFileBytes + 1)
                           .arg(platform::maxProfileFileBytes),
                       treatedAsMissing, plainFile};
    QTest::newRow("no section ayar") << Setup::NoSectionAyar << 1 << QStringList{"[ayar] bölümü yok", "ip="};
    QTest::newRow("ip in another section")
        << Setup::IpInOtherSection << 1 << QStringList{"ip anahtarı yok", "[eski]"};
    QTest::newRow("empty ip") << Setup::EmptyIp << 1 << QStringList{"ip= satırı boş"};
    QTest::newRow("ip cut at 254 bytes")
        << Setup::IpCutAt254 << 1 << QStringList{"ilk 254 baytı okur", "ln -s"};
    QTest::newRow("drive path") << Setup::DrivePath << 1
                                << QStringList{"Windows yolu: C:\\Satis\\urunler.mdb", "salt okunur",
                                               "yerel yolu",
                                               "ro,credentials=/root/.kasa,uid=" + testUser() +
                                                   ",iocharset=utf8,nofail,_netdev,x-systemd.automount",
                                               "username=KULLANICI, password=PAROLA ve gerekiyorsa domain="};
    QTest::newRow("UNC path") << Setup::UncPath << 1 << QStringList{"Windows yolu: \\\\KASA", "mount"};
    QTest::newRow("UNC path with slashes")
        << Setup::SlashUncPath << 1 << QStringList{"Windows yolu: //KASA/satis"};
    QTest::newRow("settings before password")
        << Setup::NoSettingsAndKeyRefused << 1 << QStringList{"QEL.dll yok", "chmod 600"};
    QTest::newRow("database missing")
        << Setup::DatabaseMissing << 2 << QStringList{"Veritabanı dosyası bulunamadı", "yok.mdb"};
    QTest::newRow("database is a folder")
        << Setup::DatabaseIsFolder << 2 << QStringList{"bir klasör, veritabanı"};
    QTest::newRow("not a Jet file") << Setup::NotJet << 2
                                    << QStringList{"bir Access veritabanı (97-2003 .mdb ya da 2007-2019 .accdb) değil"};
    QTest::newRow("unknown Access version")
        << Setup::NewerFormat << 2
        << QStringList{"tanınmayan bir Access sürümünde", "Access 2000-2003 biçiminde kaydedin"};
    QTest::newRow("cut short inside the first page")
        << Setup::Truncated << 2 << QStringList{"yarım kalmış: dosya 100 bayt", "yeniden kopyalayın"};
    QTest::newRow("first 100 bytes of an Access file")
        << Setup::TruncatedAccessFile << 2
        << QStringList{"yarım kalmış: dosya 100 bayt", "yeniden kopyalayın"};
    QTest::newRow("damaged definition page")
        << Setup::DamagedDefinition << 2 << QStringList{"bozuk: 3. sayfada", "Sıkıştır ve Onar"};
    // Rows that read, but not as products: the window would show 0,00 or no name for all.
    QTest::newRow("definition reads every price wrongly")
        << Setup::PricesMisread << 2
        << QStringList{"Veritabanı bozuk: ", "2 satır okunuyor", "gösterilebilecek bir fiyat yok", "Sıkıştır ve Onar",
                       "satış bilgisayarından yeniden kopyalayın"};
    QTest::newRow("names missing from most rows")
        << Setup::NamesMissing << 2 << QStringList{"Veritabanı bozuk: ", "çoğunda ürün adı yok"};
    QTest::newRow("QEL.key missing, password set")
        << Setup::KeyMissing << 3 << QStringList{"parolalı, ama QEL.key yok", "chmod 600"};
    QTest::newRow("QEL.key group-readable")
        << Setup::KeyGroupReadable << 3
        << QStringList{"başka kullanıcılarca okunabiliyor", "0640", "chmod 600"};
    QTest::newRow("QEL.key writable by others")
        << Setup::KeyOthersWritable << 3
        << QStringList{"başka kullanıcılarca değiştirilebiliyor", "0602", "chmod 600"};
    QTest::newRow("wrong password") << Setup::WrongPassword << 3 << QStringList{"parolası değil"};
    // The look-up refuses the key before it ever opens the database.
    QTest::newRow("key refused before database")
        << Setup::KeyRefusedAndDatabaseMissing << 3 << QStringList{"okunabiliyor", "Veritabanı dosyası bulunamadı"};
    QTest::newRow("column satis missing")
        << Setup::ColumnMissing << 4
        << QStringList{"satis sütunu yok", "fiyat sütunu satis sütununa benziyor", "barkod",
                       "satış programından urunler tablosunu", "zolvek-mkdb"};
    QTest::newRow("table urunler missing, another holds barcodes")
        << Setup::TableRenamed << 4
        << QStringList{"urunler tablosu yok. Tablolar: stoklar.",
                       "Ürün tablosuna benzeyen: stoklar (barkodlar barkod sütununda)", "zolvek-mkdb"};
    QTest::newRow("table urunler missing, no barcodes anywhere")
        << Setup::TableRenamedNoBarcodes << 4
        << QStringList{"urunler tablosu yok. Tablolar: notlar1.", "barkodlara benzeyen bir metin sütunu yok"};
    QTest::newRow("URL holding a password")
        << Setup::UrlWithPassword << 1
        << QStringList{"ip = postgresql://kiosk:****@db.magaza.lan/magaza", "adreste parola var",
                       "parolayı ip= satırından silin", "QEL.key"};
    QTest::newRow("URL holding a password option")
        << Setup::UrlWithPasswordOption << 1
        << QStringList{"ip = mysql://kiosk@db.magaza.lan/magaza?ssl-mode=REQUIRED&Password=****", "adreste parola var"};
    QTest::newRow("server off")
        << Setup::ServerOff << 2
        << QStringList{"Sunucuya bağlanılamadı: 127.0.0.1:1. Sunucu kapalı olabilir.", "sunucu açık mı",
                       "zolvek-check --verbose", "!refused", "!Connection"};
    QTest::newRow("fstab share not mounted")
        << Setup::FstabShareNotMounted << 2
        << QStringList{"dukkan klasörü /etc/fstab'da //KASA/satis paylaşımının bağlama noktası, ama paylaşım bağlı "
                       "değil", "paylaşımı bağlayın: sudo mount /", "dukkan. Bağlanmazsa satış bilgisayarı açık mı"};
    QTest::newRow("fstab share with a blank in its mount point, not mounted")
        << Setup::FstabShareWithBlankNotMounted << 2
        << QStringList{"satış payı klasörü /etc/fstab'da //KASA/satis paylaşımının", "satış payı. Bağlanmazsa"};
    QTest::newRow("fstab mount point that is mounted")
        << Setup::FstabShareMounted << 2
        << QStringList{"Veritabanı dosyası bulunamadı: /proc/yok/urunler.mdb", "!bağlı değil"};
    QTest::newRow("an Excel workbook named as the database")
        << Setup::ExcelFileNamed << 2
        << QStringList{"bu bir Excel dosyası", "zolvek-mkdb", "CSV"};
    const QString exponentFix = QStringLiteral("Excel'de barkod sütununu seçip Hücreleri Biçimlendir'den Metin (ya "
                                               "da 0 ondalıklı Sayı) yapın, dosyayı yeniden CSV olarak kaydedin");
    QTest::newRow("barcodes in Excel's exponent form, Turkish settings")
        << Setup::ExponentBarcodes << 4
        << QStringList{"2 barkod Excel'in bilimsel sayı biçiminde (örnek: 8,69E+12)", exponentFix,
                       "!Her barkod bir kez"};
    QTest::newRow("barcodes in exponent form with a point")
        << Setup::ExponentBarcodesDotted << 4
        << QStringList{"2 barkod Excel'in bilimsel sayı biçiminde (örnek: 8.69e+12)", exponentFix};
}

void TestZolvekCheck::failingStage() {
    QFETCH(Setup, setup);
    QFETCH(int, status);
    QFETCH(QStringList, fragments);

    if (setup == Setup::TruncatedAccessFile &&
        !QFileInfo::exists(sharedFile(QStringLiteral("access2000-plain.mdb"))))
        QSKIP("the shared folder of real Jet files (ZOLVEK_SHARED_TESTDATA) is not there");
    TempProgramFolder folder;
    QVERIFY2(prepare(folder, setup), qPrintable(folder.errorString()));
    const CheckRun run = runCheck({folder.path()}, QStringLiteral("tr_TR.UTF-8"), folder.filePath(QStringLiteral("root")));
    verifyFragments(run, fragments);
    QCOMPARE(run.status, status);
    QVERIFY(
        run.out.contains(QStringLiteral("Sonuç: Fiyat gör ekranı ürünleri gösteremez (çıkış durumu %1)").arg(status)));
    verifyNoPassword(run);
}

void TestZolvekCheck::workingFolder_data() {
    QTest::addColumn<QString>("csv");
    QTest::addColumn<QString>("priceType");
    QTest::addColumn<bool>("encode");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QStringList>("fragments");
    QTest::addColumn<QStringList>("mkdb");

    QTest::newRow("currency, password") << products << "currency" << false << storedPassword
                                        << QStringList{"parola doğru",       "Para Birimi", "2 ürün.",
                                                       "Her barkod bir kez", "12.000,50",   "Veritabanı açılıyor",
                                                       "v:Jet 4.0 veritabanı, sayfaları kodlanmamış."}
                                        << QStringList();
    QTest::newRow("double, no password")
        << products << "double" << false << QString()
        << QStringList{"Veritabanında parola yok", "Sayı (Çift)", "2 ürün."} << QStringList();
    QTest::newRow("text price") << QStringLiteral("barkod;urun;satis\n1;Un;12,50\n") << "text" << false
                                << QString()
                                << QStringList{"Metin; fiyatlar yerel ayarın sayı biçimiyle", "1 ürün."}
                                << QStringList();
    QTest::newRow("encoded pages") << products << "currency" << true << storedPassword
                                   << QStringList{"v:sayfaları kodlanmış (RC4)"} << QStringList();
    QTest::newRow("barcode twice, letter case aside")
        << QStringLiteral("barkod;urun;satis\nabc1;Elma;1\nABC1;Armut;2\nx9;Kiraz;3\nX9;Erik;4\nq;Nar;5\n")
        << "currency" << false << QString()
        << QStringList{"5 ürün.", "2 barkod birden çok satırda geçiyor; pencere ilk satırı gösterir",
                       "(2 satır)"}
        << QStringList();
    QTest::newRow("indexed barkod")
        << products << "currency" << false << QString()
        << QStringList{"Her okutma hızlı: barkod dizinden bulunur.",
                       "v:Barkodlar barkod dizini üzerinden aranır; her arama birkaç sayfa okur."}
        << QStringList();
    QTest::newRow("no index, small table")
        << products << "currency" << false << QString()
        << QStringList{"Her okutma hızlı: tablo küçük (4.096 bayt", "!dizin (ya da birincil anahtar) ekleyin",
                       "v:Barkod aramasında dizin kullanılmıyor: barkod sütunuyla başlayan artan sıralı bir "
                       "dizin yok"}
        << QStringList{"--index", "none"};
    QTest::newRow("no index, large table")
        << largeProducts() << "currency" << false << QString()
        << QStringList{"Her okutma tablonun tamamını okur (", "Neden: barkod sütunuyla başlayan artan sıralı",
                       "dizin (ya da birincil anahtar) ekleyin", "60000 ürün."}
        << QStringList{"--index", "none"};
    QTest::newRow("indexed, large table")
        << largeProducts() << "currency" << false << QString()
        << QStringList{"Her okutma hızlı: barkod dizinden bulunur.", "!ekleyin", "60000 ürün."}
        << QStringList();
    QTest::newRow("number barkod") << products << "currency" << false << QString()
                                   << QStringList{"v:barkod sütunu sayı, türü Sayı (Çift)", "!Metin yapın",
                                                  "Her okutma hızlı: barkod dizinden bulunur."}
                                   << QStringList{"--barcode-type", "double"};
    QTest::newRow("empty table") << QStringLiteral("barkod;urun;satis\n") << "currency" << false << QString()
                                 << QStringList{"urunler tablosu boş"} << QStringList();
    const QStringList jet3{"--format", "jet3"};
    QTest::newRow("Access 97, currency, password")
        << products << "currency" << false << storedPassword
        << QStringList{"parola doğru", "v:Access 97 (Jet 3) veritabanı, sayfaları kodlanmamış", "Para Birimi",
                       "2 ürün.", "12.000,50", "Her okutma hızlı", "!ekleyin",
                       "v:Barkodlar barkod dizini üzerinden aranır"}
        << jet3;
    const QStringList accdb{"--format", "accdb"};
    QTest::newRow("accdb, encrypted")
        << products << "currency" << false << storedPassword
        << QStringList{"parola doğru",
                       "v:Access 2007-2019 (.accdb) veritabanı, sayfaları şifreli (agile encryption, AES-256, SHA512)",
                       "Para Birimi", "2 ürün.", "12.000,50", "Her okutma hızlı",
                       "v:Barkodlar barkod dizini üzerinden aranır"}
        << accdb;
    QTest::newRow("accdb, in clear")
        << products << "double" << false << QString()
        << QStringList{"Veritabanında parola yok", "v:Access 2007-2019 (.accdb) veritabanı, sayfaları kodlanmamış",
                       "Sayı (Çift)", "2 ürün."}
        << accdb;
    QTest::newRow("Access 97, encoded, double")
        << products << "double" << true << QString()
        << QStringList{"v:Access 97 (Jet 3) veritabanı, sayfaları kodlanmış (RC4)", "Sayı (Çift)", "2 ürün."}
        << jet3;
}

void TestZolvekCheck::workingFolder() {
    QFETCH(QString, csv);
    QFETCH(QString, priceType);
    QFETCH(bool, encode);
    QFETCH(QString, password);
    QFETCH(QStringList, fragments);
    QFETCH(QStringList, mkdb);

    TempProgramFolder folder;
    DatabaseOptions options;
    options.password = password;
    options.priceType = priceType;
    options.encode = encode;
    options.mkdbOptions = mkdb;
    QVERIFY2(folder.install(csv, options), qPrintable(folder.errorString()));
    // "v:" fragments are technical detail: in the output with --verbose only.
    QStringList plain;
    QStringList verbose;
    for (const QString& fragment : fragments) {
        if (fragment.startsWith(QLatin1String("v:"))) {
            plain << QLatin1Char('!') + fragment.mid(2);
            verbose << fragment.mid(2);
        } else {
            plain << fragment;
        }
    }
    const CheckRun run = runCheck({folder.path()});
    verifyFragments(run, plain);
    QCOMPARE(run.status, 0);
    QVERIFY(run.out.contains(QStringLiteral("Sonuç: Fiyat gör ekranı çalışır")));
    QVERIFY(!run.out.contains(QStringLiteral("HATA")));
    verifyNoPassword(run);
    const CheckRun detailed = runCheck({QStringLiteral("--verbose"), folder.path()});
    verifyFragments(detailed, verbose);
    QCOMPARE(detailed.status, 0);
}

void TestZolvekCheck::slides_data() {
    // under slayt/: "n.jpg" good, "name:kind" broken ("not a picture", "truncated", "padded",
    // "endless"), "name/" folder
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QStringList>("fragments");

    QTest::newRow("all ten") << QStringList{"1.jpg", "2.jpg", "3.jpg", "4.jpg", "5.jpg",
                                            "6.jpg", "7.jpg", "8.jpg", "9.jpg", "10.jpg"}
                             << QStringList{"Gösterilecek slaytlar: 1, 2, 3, 4, 5, 6, 7, 8, 9, 10"};
    QTest::newRow("first three") << QStringList{"1.jpg", "2.jpg", "3.jpg"}
                                 << QStringList{"slaytlar: 1, 2, 3",
                                                "BİLGİ Eksik slaytlar: 4, 5, 6, 7, 8, 9, 10. On slayttan azı da olur",
                                                "!UYARI"};
    QTest::newRow("broken ones") << QStringList{"1.jpg", "2.jpg:not a picture", "3.jpg:truncated", "4.jpg/"}
                                 << QStringList{"2.jpg: resim değil", "3.jpg: yarım kalmış",
                                                "4.jpg: dosya değil", "slaytlar: 1"};
    QTest::newRow("too much to read")
        << QStringList{"1.jpg", "5.jpg:padded", "6.jpg:endless"}
        << QStringList{
               QStringLiteral("5.jpg: resmin kendisinden önce %1 MiB'tan fazla ek veri var (meta veri "
                              "bölümleri")
                   .arg(zolvek::slideshow::maxSlideHeaderBytes >> 20),
               "resmi ek veriler olmadan yeniden kaydedin",
               QStringLiteral("6.jpg: ilk %1 MiB içinde JPEG bitiş işareti yok")
                   .arg(zolvek::slideshow::maxSlideFileBytes >> 20),
               "slaytlar: 1"};
    QTest::newRow("two-colour and grey pictures under .jpg names")
        << QStringList{"1.jpg:one bit", "2.jpg:paletted", "3.jpg:grey"}
        << QStringList{"Gösterilecek slaytlar: 1, 2, 3", "!farklı renklerle"};
    QTest::newRow("never shown") << QStringList{"01.jpg", "11.jpg", "1.JPG", "foto.png"}
                                 << QStringList{"01.jpg hiç gösterilmez",
                                                "11.jpg hiç gösterilmez: yalnızca 1'den 10'a",
                                                "1.JPG hiç gösterilmez: adı tam olarak 1.jpg",
                                                "foto.png hiç gösterilmez", "Gösterilecek slayt yok"};
    QTest::newRow("larger than a screen shows")
        << QStringList{"1.jpg", "2.jpg:large"}
        << QStringList{"2.jpg büyük: 4000 × 2500 piksel", "Bir slayt en çok 3840 × 2160 piksel ve 16 MB olsun.",
                       "1920 × 1080 piksel olarak yeniden kaydedin", "Gösterilecek slaytlar: 1, 2", "!1.jpg büyük"};
    QTest::newRow("no slide folder") << QStringList{} << QStringList{"slayt klasörü yok", "mkdir"};
}

void TestZolvekCheck::slides() {
    QFETCH(QStringList, files);
    QFETCH(QStringList, fragments);

    TempProgramFolder folder;
    QVERIFY2(folder.install(products), qPrintable(folder.errorString()));
    const QString slides = folder.filePath(QStringLiteral("slayt"));
    for (const QString& entry : files) {
        const QString name = entry.section(QLatin1Char(':'), 0, 0);
        const QString kind = entry.section(QLatin1Char(':'), 1);
        const QString path = slides + QLatin1Char('/') + name;
        if (name.endsWith(QLatin1Char('/'))) {
            QVERIFY(QDir().mkpath(path));
            continue;
        }
        // Large enough that a cut keeps the header and loses only picture data; "large": more
        // pixels than a 4K screen.
        QVERIFY(zolvek::testsupport::writeJpeg(path, kind == QLatin1String("large") ? QSize(4000, 2500) : QSize(640, 480),
                                               Qt::red));
        if (kind == QLatin1String("not a picture")) {
            QFile junk(path);
            QVERIFY(junk.open(QIODevice::WriteOnly | QIODevice::Truncate));
            junk.write("no picture in here");
        } else if (kind == QLatin1String("truncated")) {
            QVERIFY(QFile::resize(path, QFileInfo(path).size() * 3 / 4));
        } else if (kind == QLatin1String("padded")) {
            QFile picture(path);
            QVERIFY(picture.open(QIODevice::ReadOnly));
            const QByteArray jpeg = picture.readAll();
            picture.close();
            const int segments = static_cast<int>(zolvek::slideshow::maxSlideHeaderBytes / (2 + 0xFFFF)) + 1;
            QVERIFY(zolvek::testsupport::writePaddedJpeg(path, segments, jpeg));
        } else if (kind == QLatin1String("one bit") || kind == QLatin1String("paletted") ||
                   kind == QLatin1String("grey")) {
            // A poster larger than the check's trial size, yellow above and navy below (two
            // shades of grey for the grey one).
            const QImage::Format format = kind == QLatin1String("one bit")    ? QImage::Format_Mono
                                          : kind == QLatin1String("paletted") ? QImage::Format_Indexed8
                                                                              : QImage::Format_Grayscale8;
            QImage poster(1400, 900, format);
            if (format == QImage::Format_Grayscale8) {
                poster.fill(QColor(60, 60, 60));
                for (int y = 450; y < 900; ++y)
                    memset(poster.scanLine(y), 200, static_cast<size_t>(poster.bytesPerLine()));
            } else {
                QList<QRgb> table{qRgb(255, 230, 0), qRgb(0, 0, 160)};
                for (int i = 2; format == QImage::Format_Indexed8 && i < 256; ++i)
                    table << qRgb(i, i, i);
                poster.setColorTable(table);
                poster.fill(0);
                for (int y = 450; y < 900; ++y)
                    for (int x = 0; x < 1400; ++x)
                        poster.setPixel(x, y, 1);
            }
            QImageWriter writer(path, "png");
            QVERIFY2(writer.write(poster), qPrintable(writer.errorString()));
        } else if (kind == QLatin1String("endless")) {
            // Its end marker gone, then a sparse tail past the limit.
            QVERIFY(QFile::resize(path, QFileInfo(path).size() - 2));
            QVERIFY(QFile::resize(path, zolvek::slideshow::maxSlideFileBytes + 1));
        }
    }
    const CheckRun run = runCheck({folder.path()});
    verifyFragments(run, fragments);
    QCOMPARE(run.status, 0); // slide problems are only warnings
}

namespace {

// System files of the kiosk under a test's root: "path=content" entries; "~" stands for the home
// of the user running the test, "unit" for the packaged zolvek.service.
bool writeSystemFiles(const QString& root, const QStringList& files) {
    const struct passwd* pw = ::getpwuid(::geteuid());
    for (const QString& entry : files) {
        // Splits at the first equals sign only, so the content may hold others:
        // "/etc/default/zolvek=LANG=de_DE.UTF-8" gives the path /etc/default/zolvek and the
        // content LANG=de_DE.UTF-8.
        QString path = entry.section(QLatin1Char('='), 0, 0);
        QString content = entry.section(QLatin1Char('='), 1);
        // Uses the unit file from the packaging folder and no copy of it in the test, so a change
        // to the packaged unit is tested with it.
        if (path == QLatin1String("unit")) {
            path = QStringLiteral("/lib/systemd/system/zolvek.service");
            QFile unit(QStringLiteral(ZOLVEK_PACKAGING_DIR "/zolvek.service"));
            if (!unit.open(QIODevice::ReadOnly))
                return false;
            content = QString::fromUtf8(unit.readAll());
        }
        // Cutting off the "~" leaves the slash that follows it. The home is then placed under the
        // root like any other path, so the user's real autostart folder is not touched.
        if (path.startsWith(QLatin1Char('~')))
            path = QString::fromLocal8Bit(pw ? pw->pw_dir : "/root") + path.mid(1);
        // Joined without a separator, so a path must begin with a slash.
        const QString full = root + path;
        QDir().mkpath(QFileInfo(full).absolutePath());
        QFile file(full);
        // The entries write a line break as a backslash and an n, which become a real one here.
        // Only a negative result is an error: an entry with empty content, like that of the
        // enabled unit, writes 0 bytes.
        if (!file.open(QIODevice::WriteOnly) || file.write(content.replace(QStringLiteral("\\n"), QStringLiteral("\n")).toUtf8()) < 0)
            return false;
    }
    return true;
}

} // namespace

// Which locale the check takes for the kiosk's, from the different places that can set it. The
// later rows have several of them disagree, to fix the one that wins.
void TestZolvekCheck::priceFormat_data() {
    QTest::addColumn<QString>("session");    // LANG of the shell that runs the check
    QTest::addColumn<QStringList>("system"); // the kiosk's files
    QTest::addColumn<QString>("locale");     // the locale the check must name
    QTest::addColumn<QString>("shown");      // twelve thousand and a half as the window shows it
    QTest::addColumn<bool>("warned");

    const QString settings = QStringLiteral("/etc/default/zolvek=LANG=tr_TR.UTF-8\\nZOLVEK_SCAN_LOG=1\\n");
    const QString english = QStringLiteral("/etc/default/zolvek=LANG=en_US.UTF-8\\n");
    // An empty file in the place where systemctl enable puts its link. Its presence is what marks
    // the unit as enabled.
    const QString enabled = QStringLiteral("/etc/systemd/system/graphical.target.wants/zolvek.service=");
    QTest::newRow("no kiosk installed, root shell without LANG")
        << "C" << QStringList{} << "tr_TR.UTF-8" << "12.000,50" << false;
    // The shell speaks English and the kiosk's settings Turkish: the settings must win, since they
    // decide what the window shows. The next row is the reverse and must bring a warning.
    QTest::newRow("package's settings, shell in English")
        << "en_US.UTF-8" << QStringList{"unit", settings} << "tr_TR.UTF-8" << "12.000,50" << false;
    QTest::newRow("settings file says English")
        << "tr_TR.UTF-8" << QStringList{"unit", english} << "en_US.UTF-8" << "12,000.50" << true;
    // LC_ALL outranks LANG, so the drop-in decides although the settings file still asks for
    // Turkish.
    QTest::newRow("drop-in sets LC_ALL")
        << "C" << QStringList{"unit", settings,
                              "/etc/systemd/system/zolvek.service.d/yerel.conf=[Service]\\nEnvironment=\"LC_ALL=en_US.UTF-8\"\\n"}
        << "en_US.UTF-8" << "12,000.50" << true;
    // The settings file exists but says nothing about the language, so the check has to go on to
    // the system's own locale file.
    QTest::newRow("no LANG in settings: the system locale")
        << "C" << QStringList{"unit", "/etc/default/zolvek=ZOLVEK_SCAN_LOG=1\\n", "/etc/default/locale=LANG=en_GB.UTF-8\\n"}
        << "en_GB.UTF-8" << "12,000.50" << true;
    // Another locale than Turkish, yet with the same point and comma in a price. The warning
    // depends on how prices look and not on the name of the locale.
    QTest::newRow("German shows prices as Turkish does")
        << "C" << QStringList{"unit", "/etc/default/zolvek=LANG=de_DE.UTF-8\\n"} << "de_DE.UTF-8" << "12.000,50" << false;
    QTest::newRow("desktop autostart: the settings file outranks its Exec= line")
        << "C" << QStringList{"unit", settings, "~/.config/autostart/zolvek.desktop=[Desktop Entry]\\nExec=env LC_ALL=en_US.UTF-8 LANG=en_US.UTF-8 /opt/zolvek/zolvek-desktop\\n"}
        << "tr_TR.UTF-8" << "12.000,50" << false;
    // The same kind of autostart entry as before, but with no settings file to overrule it, so the
    // LANG in its Exec= line counts.
    QTest::newRow("desktop autostart without the settings file")
        << "C" << QStringList{"unit", "~/.config/autostart/zolvek.desktop=[Desktop Entry]\\nExec=env LANG=en_US.UTF-8 /opt/zolvek/zolvek-desktop\\n"}
        << "en_US.UTF-8" << "12,000.50" << true;
    // Both ways of starting are present and disagree. With the unit enabled its settings count,
    // and the Turkish of the autostart file must not hide the warning.
    QTest::newRow("enabled unit outranks an autostart file")
        << "C" << QStringList{"unit", english, enabled, "~/.config/autostart/zolvek.desktop=[Desktop Entry]\\nExec=env LANG=tr_TR.UTF-8 /opt/zolvek/zolvek-desktop\\n"}
        << "en_US.UTF-8" << "12,000.50" << true;
}

void TestZolvekCheck::priceFormat() {
    QFETCH(QString, session);
    QFETCH(QStringList, system);
    QFETCH(QString, locale);
    QFETCH(QString, shown);
    QFETCH(bool, warned);

    // The system files go under a folder of their own, which runCheck() hands to the program, so
    // the test does not depend on how this machine is set up.
    QTemporaryDir root;
    QVERIFY(root.isValid());
    QVERIFY(writeSystemFiles(root.path(), system));
    TempProgramFolder folder;
    QVERIFY2(folder.install(products), qPrintable(folder.errorString()));

    // The full check: one line about the kiosk's locale, a warning only when prices look otherwise.
    const CheckRun run = runCheck({folder.path()}, session, root.path());
    // Takes the text from the heading to the next blank line, so that a warning from another part
    // of the report is not counted. If the heading is not there the result is empty, and the next
    // check fails and prints the whole output.
    const QString section = run.out.section(QStringLiteral("Fiyat biçimi\n"), 1).section(QStringLiteral("\n\n"), 0, 0);
    QVERIFY2(section.contains(QStringLiteral("yerel ayarı %1").arg(locale)), qPrintable(run.out));
    QVERIFY2(section.contains(QStringLiteral("\"%1\" görünür.").arg(shown)), qPrintable(run.out));
    // Comparing with `warned` works in both directions: a warning that should not be there fails
    // the row just as an absent one does.
    QCOMPARE(section.contains(QStringLiteral("UYARI")), warned);
    QCOMPARE(section.contains(QStringLiteral("LANG=tr_TR.UTF-8 yazın")), warned);
    // The trial look-up in the full report has to write the price in the same locale as the
    // section above.
    QVERIFY2(run.out.contains(QStringLiteral("Deneme: 8690000000011 → Çay 1 kg, %1").arg(shown)), qPrintable(run.out));
    QCOMPARE(run.status, 0);

    // One scan: the price as the window shows it, and the locale named.
    const CheckRun scan = runCheck({QStringLiteral("--barcode"), QStringLiteral("8690000000011"), folder.path()},
                                   session, root.path());
    // A single scan must agree with the full report on both the price and the locale, from the
    // same session and system files.
    QVERIFY2(scan.out.contains(QStringLiteral("Fiyat:  %1\n").arg(shown)), qPrintable(scan.out));
    QVERIFY2(scan.out.contains(QStringLiteral("Yerel ayar: %1 (").arg(locale)), qPrintable(scan.out));
    QCOMPARE(scan.status, 0);
}

void TestZolvekCheck::barcodeOnly_data() {
    QTest::addColumn<bool>("settings");
    QTest::addColumn<QString>("barcode");
    QTest::addColumn<int>("status");
    QTest::addColumn<QStringList>("fragments");
    QTest::addColumn<QString>("format");

    QTest::newRow("found") << true << "8690000000011" << 0
                           << QStringList{"Ad:     Çay 1 kg\n", "Fiyat:  12.000,50\n"} << "jet4";
    // The spaces around the barcode do not prevent the match, but the report must still warn about
    // them.
    QTest::newRow("trimmed, with a space warning")
        << true << "  8690000000028 " << 0
        << QStringList{"Ad:     Şeker\n", "Fiyat:  45,50\n", "program kapanır"} << "jet4";
    // A barcode that no row has is a valid answer, so the status is 0. The text shown for it
    // starts with a space of its own, hence six spaces after "Ad:" where a found product has five.
    QTest::newRow("not found") << true << "123" << 0
                               << QStringList{"Ad:      Ürün Kayıtlı Değil\n", "Fiyat:  0,00\n"} << "jet4";
    // A look-up that fails leaves the name empty, which sets it apart from a product that is not
    // registered; the price is 0,00 in both cases. The status is that of the stage that failed.
    QTest::newRow("settings file missing")
        << false << "8690000000011" << 1 << QStringList{"Ad:     \n", "Fiyat:  0,00\n", "QEL.dll"} << "jet4";
    // The rows from here on repeat the found and the unknown barcode for the other two file
    // formats, which must give the same answers.
    QTest::newRow("Access 97, found")
        << true << "8690000000011" << 0 << QStringList{"Ad:     Çay 1 kg\n", "Fiyat:  12.000,50\n"} << "jet3";
    QTest::newRow("Access 97, not found")
        << true << "123" << 0 << QStringList{"Ad:      Ürün Kayıtlı Değil\n", "Fiyat:  0,00\n"} << "jet3";
    QTest::newRow("accdb encrypted, found")
        << true << "8690000000011" << 0 << QStringList{"Ad:     Çay 1 kg\n", "Fiyat:  12.000,50\n"} << "accdb";
    QTest::newRow("accdb encrypted, not found")
        << true << "123" << 0 << QStringList{"Ad:      Ürün Kayıtlı Değil\n", "Fiyat:  0,00\n"} << "accdb";
}

void TestZolvekCheck::barcodeOnly() {
    QFETCH(bool, settings);
    QFETCH(QString, barcode);
    QFETCH(int, status);
    QFETCH(QStringList, fragments);
    QFETCH(QString, format);

    TempProgramFolder folder;
    DatabaseOptions options;
    options.password = storedPassword;
    options.format = format;
    QVERIFY2(folder.install(products, options), qPrintable(folder.errorString()));
    // Removed after a complete installation, so the database and its key are in order and only the
    // settings are absent.
    if (!settings)
        QVERIFY(QFile::remove(folder.filePath(QStringLiteral("QEL.dll"))));
    // QProcess starts the program without a shell, so the spaces around a barcode reach it as they
    // stand in the row.
    const CheckRun run = runCheck({QStringLiteral("--barcode"), barcode, folder.path()});
    verifyFragments(run, fragments);
    QCOMPARE(run.status, status);
    QVERIFY2(!run.out.contains(QStringLiteral("Slaytlar")), "--barcode runs only the look-up");
    verifyNoPassword(run);
}

// A weighed label and a UPC-A: --barcode shows what the window shows and says which mask or
// form found the product and how the price was worked out; an unusable mask is named.
void TestZolvekCheck::otherForms_data() {
    QTest::addColumn<QString>("barcode");
    QTest::addColumn<QStringList>("fragments");

    QTest::newRow("weight-embedded label")
        << "2800123004828"
        << QStringList{"Ad:     Beyaz Peynir 0,482 kg\n",
                       "Fiyat:  6,03\n",
                       "[terazi] maske1=28UUUUUAAAAAK ile eşleşti",
                       "Ürün barkodu 2800123 olarak arandı (maskenin baştaki rakamları ve U haneleri): bulundu.",
                       "Ağırlık: 482 g = 0,482 kg\n",
                       "kilogram fiyatı 12,50 × 0,482 kg = 6,025; kasa gibi kuruşa yuvarlandı (yarım kuruş "
                       "sıfırdan uzağa): 6,03.",
                       "UYARI: [terazi] maske3=27UUUUUAAAAA kullanılmıyor: maskenin son karakteri"};
    QTest::newRow("price-embedded label, product number alone")
        << "2900456012344"
        << QStringList{"Ad:     Kaşar\n", "Fiyat:  12,34\n", "[terazi] maske2=29UUUUUFFFFFK ile eşleşti",
                       "Ürün barkodu 00456 olarak arandı (anahtar2=kod: yalnızca U haneleri): bulundu.",
                       "Fiyat etiketin içinde: 1234 kuruş = 12,34; tablodaki fiyat kullanılmaz.", "!Ağırlık"};
    QTest::newRow("product number not in the table")
        << "2800999002508"
        << QStringList{"Ad:      Ürün Kayıtlı Değil\n", "Fiyat:  0,00\n",
                       "Ürün barkodu 2800999 olarak arandı (maskenin baştaki rakamları ve U haneleri): bulunamadı.",
                       "!kilogram fiyatı"};
    QTest::newRow("UPC-A found as EAN-13")
        << "036000291452"
        << QStringList{"Ad:     Kola\n", "Fiyat:  10,00\n", "EAN-13 olarak (0036000291452) arandı: bulundu.",
                       "!Terazi"};
    QTest::newRow("in the table as scanned")
        << "8690000000011" << QStringList{"Ad:     Çay 1 kg\n", "!Terazi", "!EAN-13", "!UPC-A"};
}

void TestZolvekCheck::otherForms() {
    QFETCH(QString, barcode);
    QFETCH(QStringList, fragments);

    TempProgramFolder folder;
    const QString database = folder.writeDatabase(products + QStringLiteral("2800123;Beyaz Peynir;12.5\n"
                                                                            "00456;Kaşar;250\n"
                                                                            "0036000291452;Kola;10\n"),
                                                  {});
    QVERIFY2(!database.isEmpty(), qPrintable(folder.errorString()));
    QVERIFY(folder.writeSettingsText("[ayar]\r\nip=" + database.toUtf8() +
                                     "\r\n[terazi]\r\nmaske1=28UUUUUAAAAAK\r\nmaske2=29UUUUUFFFFFK\r\n"
                                     "anahtar2=kod\r\nmaske3=27UUUUUAAAAA\r\n"));
    const CheckRun run = runCheck({QStringLiteral("--barcode"), barcode, folder.path()});
    verifyFragments(run, fragments);
    QCOMPARE(run.status, 0);
}

// The full check names the masks it uses and passes over, and says whether the serial scanner
// named by tarayici= can be read; neither keeps the window from working.
void TestZolvekCheck::masksAndSerialScanner_data() {
    QTest::addColumn<QString>("device"); // pty: a pseudo-terminal; file: a plain file; else a path
    QTest::addColumn<QStringList>("fragments");

    const QStringList masks{"maske1=28UUUUUAAAAAK: ürün maskenin baştaki rakamları ve U haneleriyle aranır.",
                            "maske2=29UUUUUFFFFFK: ürün yalnızca U haneleriyle (anahtar2=kod) aranır.",
                            "maske4=28UUUUUAAAAAKK kullanılmıyor: maskenin son karakteri"};
    QTest::newRow("scanner plugged in") << "pty" << masks + QStringList{"bir seri port ve Fiyat gör ekranı onu okuyabilir"};
    QTest::newRow("scanner not plugged in")
        << "/dev/serial/by-id/usb-Yok-if00"
        << QStringList{"/dev/serial/by-id/usb-Yok-if00 yok: tarayıcı takılı değil", "ls -l /dev/serial/by-id/"};
    QTest::newRow("not a serial port") << "file" << QStringList{"bir seri port (uçbirim aygıtı) değil"};
    QTest::newRow("none named") << "" << QStringList{"!Seri tarayıcı"};
}

void TestZolvekCheck::masksAndSerialScanner() {
    QFETCH(QString, device);
    QFETCH(QStringList, fragments);

    zolvek::testsupport::PtyPair pty;
    TempProgramFolder folder;
    QVERIFY2(folder.install(products), qPrintable(folder.errorString()));
    QString named = device;
    if (device == QLatin1String("pty"))
        named = pty.devicePath();
    else if (device == QLatin1String("file"))
        named = folder.filePath(QStringLiteral("urunler.mdb"));
    QVERIFY(folder.writeSettingsText(
        "[ayar]\r\nip=" + folder.filePath(QStringLiteral("urunler.mdb")).toUtf8() + "\r\n" +
        (named.isEmpty() ? QByteArray() : "tarayici=" + named.toUtf8() + "\r\n") +
        "[terazi]\r\nmaske1=28UUUUUAAAAAK\r\nmaske2=29UUUUUFFFFFK\r\nanahtar2=kod\r\nmaske4=28UUUUUAAAAAKK\r\n"));
    const CheckRun run = runCheck({folder.path()});
    verifyFragments(run, fragments);
    QCOMPARE(run.status, 0);
}

// A wrong password in QEL.key for an encrypted .accdb: the look-up shows what it shows for a
// wrong Jet password, and the check says which it was.
void TestZolvekCheck::accdbWrongPassword() {
    TempProgramFolder folder;
    DatabaseOptions options;
    options.password = storedPassword;
    options.format = QStringLiteral("accdb");
    QVERIFY2(folder.install(products, options), qPrintable(folder.errorString()));
    // Replaces the password in QEL.key; the database stays encrypted with storedPassword.
    QVERIFY(folder.writePasswordSetting(givenPassword));
    const CheckRun lookUp = runCheck({QStringLiteral("--barcode"), QStringLiteral("8690000000011"), folder.path()});
    // An empty name, and not the text for an unknown product: the look-up could not read the
    // table, so it may not claim that the barcode is absent.
    verifyFragments(lookUp, {"Ad:     \n", "Fiyat:  0,00\n"});
    const CheckRun full = runCheck({folder.path()});
    verifyFragments(full, {"QEL.key'deki parola veritabanının parolası değil."});
    QVERIFY(full.status != 0);
    verifyNoPassword(lookUp);
    verifyNoPassword(full);
}

// Each faulty command line must end with 64, which keeps it apart from 1 to 4, the statuses of a
// folder that was checked and found wanting. Asking for help is no fault and gives 0.
void TestZolvekCheck::commandLine_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("status");

    QTest::newRow("unknown option") << QStringList{"--bogus"} << 64;
    QTest::newRow("two folders") << QStringList{"/tmp", "/tmp"} << 64;
    QTest::newRow("barcode without value") << QStringList{"--barcode"} << 64;
    QTest::newRow("empty barcode") << QStringList{"--barcode", "", "/tmp"} << 64;
    QTest::newRow("folder missing") << QStringList{"/no/such/folder/zolvek"} << 64;
    // Written as two arguments, which runCheck() also recognises by the start "--user", so it does
    // not add the user running the test.
    QTest::newRow("unknown user") << QStringList{"--user", "no-such-user-zolvek", "/tmp"} << 64;
    QTest::newRow("help") << QStringList{"--help"} << 0;
}

void TestZolvekCheck::commandLine() {
    QFETCH(QStringList, arguments);
    QFETCH(int, status);

    const CheckRun run = runCheck(arguments);
    QCOMPARE(run.status, status);
    // Help that was asked for belongs on standard output. After a mistake either the usage text or
    // a message that starts with the program's name must be on standard error.
    QVERIFY((status == 0 ? run.out : run.err).contains(QStringLiteral("Kullanım: zolvek-check")) ||
            run.err.contains(QStringLiteral("zolvek-check:")));
}

void TestZolvekCheck::ownFolderByDefault() {
    // Started through a link, as from a menu entry, it still checks the folder it lives in.
    QTemporaryDir elsewhere;
    const QString link = elsewhere.filePath(QStringLiteral("zolvek-check"));
    QVERIFY(QFile::link(QStringLiteral(ZOLVEK_CHECK_PROGRAM), link));
    QProcess check;
    // Started directly, since runCheck() always uses the program's real path and the link is the
    // point here. The user is therefore passed by hand, and no folder is given.
    check.start(link, {QStringLiteral("--user=") + testUser()});
    QVERIFY(check.waitForFinished(60000));
    const QString out = QString::fromUtf8(check.readAllStandardOutput());
    // canonicalPath() resolves links in the build path as well, so the two sides are compared in
    // the same form. The build folder need not be a working installation, so the test looks at the
    // lines that name the folder and not at the exit status.
    const QString own = QFileInfo(QStringLiteral(ZOLVEK_CHECK_PROGRAM)).canonicalPath();
    QVERIFY2(out.contains(QStringLiteral("zolvek kurulum denetimi: ") + own + QLatin1Char('\n')),
             qPrintable(out));
    QVERIFY(out.contains(QStringLiteral("Ayar dosyası: ") + own + QStringLiteral("/QEL.dll")));
}

void TestZolvekCheck::progressGoesToStandardError() {
    TempProgramFolder folder;
    // Enough rows for the progress line at 200000 to appear before the table ends.
    const QString database = installGenerated(folder, 250000);
    QVERIFY(!database.isEmpty());

    const CheckRun run = runCheck({folder.path()});
    QCOMPARE(run.status, 0);
    QVERIFY(run.out.contains(QStringLiteral("250000 ürün.")));
    QVERIFY2(run.err.contains(QStringLiteral("urunler okunuyor: 200000 satır")), qPrintable(run.err));
    // This relies on the folder having no QEL.key: with one, the report itself can say "QEL.key
    // okunuyor" on standard output, as windowUserPermissions() expects.
    QVERIFY(!run.out.contains(QStringLiteral("okunuyor")));
}

void TestZolvekCheck::damagedDataPages_data() {
    QTest::addColumn<QString>("barcode"); // empty: the full check
    QTest::addColumn<int>("status");
    QTest::addColumn<QStringList>("fragments"); // PAGE: the first overwritten page
    const QStringList unreadable{"Ad:     \n", "Fiyat:  0,00\n", "veritabanı açılamadı ya da okunamadı"};
    QTest::newRow("barcode on an overwritten page") << "0000000050000" << 2 << unreadable;
    // The rows on the lost pages may hold any barcode: a miss cannot be trusted.
    QTest::newRow("barcode in no row") << "123" << 2 << unreadable;
    // The first row lies ahead of the damaged pages, so the scan finds its answer before it meets
    // them. Row 1 costs 1 / 100, shown as 0,01.
    QTest::newRow("barcode before the damage")
        << "0000000000001" << 0 << QStringList{"Ad:     Ürün 1\n", "Fiyat:  0,01\n"};
    QTest::newRow("full check") << QString() << 2
                                << QStringList{"bozuk: PAGE. sayfada okunamayan veri", "Sıkıştır ve Onar"};
}

// 100 pages of random bytes in the middle of a 100 000-row table, over the row of barcode 50000.
// The table has no index: every look-up reads the whole table and so meets the damage.
void TestZolvekCheck::damagedDataPages() {
    QFETCH(QString, barcode);
    QFETCH(int, status);
    QFETCH(QStringList, fragments);

    TempProgramFolder folder;
    const QString database =
        installGenerated(folder, 100000, {QStringLiteral("--index"), QStringLiteral("none")});
    QVERIFY(!database.isEmpty());
    QFile file(database);
    QVERIFY(file.open(QIODevice::ReadWrite));
    // The position of the barcode tells which page holds its row. It is -1 if the text is not in
    // the file, which the next line catches.
    const qsizetype at = file.readAll().indexOf(utf16(QStringLiteral("0000000050000")));
    QVERIFY(at > 0);
    // Starts 50 pages ahead, so the row's page falls in the middle of the 100: a row on page 1000
    // would have pages 950 to 1049 overwritten.
    const qint64 first = at / 4096 - 50;
    // A fixed seed gives the same bytes in each run, so a failure can be repeated.
    QRandomGenerator random(23);
    QByteArray noise(100 * 4096, Qt::Uninitialized);
    for (char& c : noise)
        c = char(random.generate());
    QVERIFY(file.seek(first * 4096));
    QCOMPARE(file.write(noise), noise.size());
    // Closing writes out what is still buffered; the check opens the file as another process and
    // would otherwise see it half changed.
    file.close();

    const CheckRun run = barcode.isEmpty() ? runCheck({folder.path()})
                                           : runCheck({QStringLiteral("--barcode"), barcode, folder.path()});
    // Only the full check's row has PAGE in its text; there it becomes the number of the first
    // damaged page, which is not known until the database is written. The other rows pass
    // unchanged.
    verifyFragments(run, fragments.replaceInStrings(QStringLiteral("PAGE"), QString::number(first)));
    QCOMPARE(run.status, status);
    // No row of this test may be told that the product is not registered, as its record could be
    // among the lost ones.
    QVERIFY2(!run.out.contains(QStringLiteral("Kayıtlı Değil")), qPrintable(run.out));
}

void TestZolvekCheck::damagedIndex_data() {
    using zolvek::testsupport::IndexByte;
    QTest::addColumn<int>("damage"); // an IndexByte, or -1: the last leaf copied over the root
    QTest::addColumn<QString>("barcode"); // empty: the full check
    QTest::addColumn<QStringList>("fragments");
    QTest::newRow("two leaf entries run together")
        << int(IndexByte::MergedEntries) << "8699999999999" << QStringList{"Ad:     FIRST\n", "Fiyat:  1,00\n"};
    QTest::newRow("a root entry split")
        << int(IndexByte::RootMaskBit) << "8690000000001" << QStringList{"Ad:     Ürün 1\n", "Fiyat:  2,00\n"};
    // Here the scan's answer is not shown. The entry and the row contradict each other, so the
    // look-up gives an empty name and reports the database as damaged, with the index page and the
    // data page it was comparing.
    QTest::newRow("a row changed under its entry")
        << int(IndexByte::RowUnderEntry) << "8690000001500"
        << QStringList{"Ad:     \n", "Fiyat:  0,00\n", "Veritabanı bozuk: ", "index page ", "of data page "};
    QTest::newRow("a leaf over the root, barcode")
        << -1 << "8690000000001" << QStringList{"Ad:     Ürün 1\n", "Fiyat:  2,00\n"};
    QTest::newRow("a leaf over the root, full check")
        << -1 << QString() << QStringList{"dizinin sayfaları bozuk (62. sayfa)", "Sıkıştır ve Onar"};
}

// One changed byte or page in the barkod index: --barcode shows the scan's answer, the full
// check names the damaged index page.
void TestZolvekCheck::damagedIndex() {
    QFETCH(int, damage);
    QFETCH(QString, barcode);
    QFETCH(QStringList, fragments);
    TempProgramFolder folder;
    const QString database = folder.writeDatabase(zolvek::testsupport::indexByteCsv(), {});
    QVERIFY2(!database.isEmpty(), qPrintable(folder.errorString()));
    QVERIFY(folder.writeSettings(database));
    QString error;
    // The column is an int so that -1, which is no IndexByte, can stand for the damage done by
    // hand below.
    if (damage >= 0) {
        QVERIFY2(zolvek::testsupport::changeIndexByte(database, zolvek::testsupport::IndexByte(damage), &error),
                 qPrintable(error));
    } else {
        // Page 61 is copied over page 62, bytes 249856 to 253951 over the 4096 that follow. What
        // lands in the root's place is a well-formed page of the wrong kind. Both numbers fit the
        // file made from indexByteCsv(), and the row for the full check expects page 62 by name,
        // so a change to that data can move them.
        QFile file(database);
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.seek(61 * 4096));
        const QByteArray leaf = file.read(4096);
        QVERIFY(file.seek(62 * 4096));
        QCOMPARE(file.write(leaf), qint64(4096));
    }
    const CheckRun run = barcode.isEmpty() ? runCheck({folder.path()})
                                           : runCheck({QStringLiteral("--barcode"), barcode, folder.path()});
    verifyFragments(run, fragments);
    // A damaged index must not turn into the claim that a product is not registered, neither in
    // the answer to a scan nor, in the other wording, in the report.
    QVERIFY2(!run.out.contains(QStringLiteral("Kayıtlı Değil")), qPrintable(run.out));
    QVERIFY2(!run.out.contains(QStringLiteral("kayıtlı ürün yok")), qPrintable(run.out));
}

void TestZolvekCheck::realAccessFiles_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("password"); // null: no QEL.key
    QTest::addColumn<int>("status");
    QTest::addColumn<QStringList>("fragments");

    // None of the rows reaches 0, because these files hold no table urunler. Status 4 therefore
    // means that opening the file and the password stage went well.
    QTest::newRow("Access 97") << "jet3-encoded.mdb" << QString() << 4
                               << QStringList{"Access 97 (Jet 3) veritabanı, sayfaları kodlanmış (RC4).",
                                              "urunler tablosu yok. Tablolar: Table1."};
    QTest::newRow("no table urunler")
        << "access2000-plain.mdb" << QString() << 4 << QStringList{"urunler tablosu yok. Tablolar: Table1."};
    QTest::newRow("password, no QEL.key")
        << "access2000-password.mdb" << QString() << 3 << QStringList{"parolalı, ama QEL.key yok"};
    // The password is tried with a capital letter and must be refused. The next row has it right
    // and gets as far as the tables.
    QTest::newRow("password, letter case wrong") << "access2003-password.mdb"
                                                 << "Password" << 3 << QStringList{"parolası değil"};
    QTest::newRow("password right") << "access2003-password.mdb"
                                    << "password" << 4 << QStringList{"parola doğru", "urunler tablosu yok"};
    QTest::newRow("encoded by Access")
        << "access-encoded.mdb" << QString() << 4 << QStringList{"sayfaları kodlanmış (RC4)"};
}

void TestZolvekCheck::realAccessFiles() {
    QFETCH(QString, file);
    QFETCH(QString, password);
    QFETCH(int, status);
    QFETCH(QStringList, fragments);

    const QString path = sharedFile(file);
    if (path.isEmpty() || !QFileInfo::exists(path))
        QSKIP("the shared folder of real Jet files (ZOLVEK_SHARED_TESTDATA) is not there");
    TempProgramFolder folder;
    // The settings name the shared file itself and not a copy, so this test must not change it.
    QVERIFY(folder.writeSettings(path));
    // A null password means that no QEL.key is written, which is what the row without a key needs.
    if (!password.isNull())
        QVERIFY(folder.writePasswordSetting(password));
    const CheckRun run = runCheck({QStringLiteral("--verbose"), folder.path()});
    verifyFragments(run, fragments);
    QCOMPARE(run.status, status);
    if (!password.isEmpty()) {
        // The file's own name holds the word; the password itself must appear nowhere else.
        const QString said = QString(run.out + run.err).remove(file);
        // Ignoring letter case covers both spellings used in the rows, the right one and the one
        // with the capital.
        QVERIFY2(!said.contains(password, Qt::CaseInsensitive), "a password reached the output");
    }
}

void TestZolvekCheck::windowUserPermissions_data() {
    QTest::addColumn<QString>("privateFile"); // made readable by its owner only
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("fragment");

    // The status is that of the stage that needs the file. A slide that cannot be read only brings
    // a warning, so its row stays at 0.
    QTest::newRow("QEL.dll") << "QEL.dll" << 1 << "nobody QEL.dll dosyasını okuyamaz";
    QTest::newRow("QEL.key") << "QEL.key" << 3 << "nobody QEL.key dosyasını okuyamaz";
    QTest::newRow("database") << "urunler.mdb" << 2 << "nobody veritabanını okuyamaz";
    QTest::newRow("slide") << "slayt/1.jpg" << 0 << "kullanıcı nobody okuyamaz";
}

void TestZolvekCheck::windowUserPermissions() {
    QFETCH(QString, privateFile);
    QFETCH(int, status);
    QFETCH(QString, fragment);

    // The test needs a second user to whom the file is closed. If nobody runs it, it owns the
    // files and could read them all.
    if (testUser() == QLatin1String("nobody"))
        QSKIP("the test runs as nobody itself");
    if (!::getpwnam("nobody"))
        QSKIP("this system has no user nobody");
    // A password (and so a QEL.key) only where the key is the file under test: the others
    // must not fail on a key that nobody cannot read.
    TempProgramFolder folder;
    DatabaseOptions options;
    if (privateFile == QLatin1String("QEL.key"))
        options.password = storedPassword;
    QVERIFY2(folder.install(products, options), qPrintable(folder.errorString()));
    // install() leaves a QEL.key even when there is no password, so it has to be taken away for
    // the rows about other files.
    if (options.password.isEmpty())
        QVERIFY(QFile::remove(folder.filePath(QStringLiteral("QEL.key"))));
    QVERIFY(zolvek::testsupport::writeSlides(folder.path(), {1, 2}));
    // Everything open to others but the one file, as an installer copying as root leaves it.
    const QFileDevice::Permissions open = ownerOnly | QFileDevice::ExeOwner | QFileDevice::ReadGroup |
                                          QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                          QFileDevice::ExeOther;
    // This is 0755. A folder needs its execute bit before others can reach what is in it; without
    // that every file would be closed to nobody, and the report could not single out the one under
    // test.
    for (const QString& path : {folder.path(), folder.filePath(QStringLiteral("slayt"))})
        QVERIFY(QFile::setPermissions(path, open));
    for (const char* name : {"urunler.mdb", "slayt/1.jpg", "slayt/2.jpg", "QEL.dll"})
        QVERIFY(QFile::setPermissions(folder.filePath(QString::fromLatin1(name)),
                                      ownerOnly | QFileDevice::ReadOther));
    // Must come after the loop above, which opens the same file to others for three of the four
    // rows.
    QVERIFY(QFile::setPermissions(folder.filePath(privateFile), ownerOnly));
    // Giving a file away takes root, so other users pass over this part and go on with the refusal
    // below.
    if (privateFile == QLatin1String("QEL.key") && ::geteuid() == 0) {
        // Given to nobody, as the installer gives it to the kiosk user, the key is fine.
        QVERIFY(QProcess::execute(QStringLiteral("chown"),
                                  {QStringLiteral("nobody"), folder.filePath(privateFile)}) == 0);
        const CheckRun given = runCheck({QStringLiteral("--user=nobody"), folder.path()});
        QVERIFY2(given.out.contains(QStringLiteral("QEL.key okunuyor")), qPrintable(given.out));
        QCOMPARE(given.status, 0);
        // Handed back to the user running the test: as its owner, nobody could read the key, and
        // the refusal expected below would not come.
        QVERIFY(QProcess::execute(QStringLiteral("chown"), {testUser(), folder.filePath(privateFile)}) == 0);
    }

    // The user is named here, so runCheck() does not add its own. The check judges the files for
    // nobody, while the process still runs as the user of the test.
    const CheckRun run = runCheck({QStringLiteral("--user=nobody"), folder.path()});
    QVERIFY2(run.out.contains(fragment), qPrintable(run.out));
    QCOMPARE(run.status, status);
}

// Runs the tests with a QCoreApplication, so they need no display; drawing into a QImage and
// saving it work without one.
QTEST_GUILESS_MAIN(TestZolvekCheck)
#include "tst_zolvekcheck.moc"
