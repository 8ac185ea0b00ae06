/*
 * Turns an error from the Jet reader into one failure in the Report, with a message and a remedy
 * chosen by the error's kind. For a file that is not a database it looks at the file again, to say
 * whether a spreadsheet or text list was named instead. The other kinds rely on what the error
 * carries, its detail and page number, and on the location. Whatever the kind, the failure is
 * filed under the database stage.
 */
#include "databasefailure.h"

#include "jet/database/database.h"

#include <QFile>
#include <QFileInfo>

namespace zolvek::check {

namespace {

// What a file that is not an Access database is, from its name and first bytes, when it is a
// spreadsheet or a list an installer may name by mistake; empty otherwise.
QString spreadsheetKind(const QString& location) {
    // A file that cannot be opened leaves head empty, and one shorter than eight bytes leaves it
    // short; neither then matches a signature it does not fully contain, and only the name can
    // still decide.
    QFile file(location);
    const QByteArray head = file.open(QIODevice::ReadOnly) ? file.read(8) : QByteArray();
    // Lower case lets names such as LISTE.XLSX match, and suffix() takes only what follows the
    // last dot, so fiyat.2024.csv gives csv.
    const QString suffix = QFileInfo(location).suffix().toLower();
    const bool zip = head.startsWith("PK\x03\x04");
    const bool compound = head.startsWith("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1");
    // Signature and suffix must agree, because both containers are shared by many kinds of file: a
    // zip archive may be anything, and the compound format also holds other Office documents. A
    // file named liste.xls that starts with plain text therefore is not called an Excel file and
    // gets the general message.
    if ((zip && (suffix == u"xlsx" || suffix == u"xlsm")) || (compound && suffix == u"xls"))
        return QStringLiteral("bu bir Excel dosyası");
    if (zip && suffix == u"ods")
        return QStringLiteral("bu bir LibreOffice Calc dosyası");
    // Plain text has no signature to test, so here the name alone decides.
    if (suffix == u"csv" || suffix == u"txt")
        return QStringLiteral("bu bir metin (CSV) dosyası");
    return QString();
}

} // namespace

void reportDatabaseFailure(Report& report, const QString& location, const jet::Error& error) {
    // Used for damage that is not explained by the file changing during the read.
    const QString fromBackup = QStringLiteral("satış programının son yedeğini kopyalayın ya da dosyayı "
                                              "Access'te \"Sıkıştır ve Onar\" ile onarın.");
    switch (error.kind) {
    case jet::ErrorKind::NotJet:
        // A recognised list gets the way to convert it into a database, and the break inside this
        // block leaves the switch, so the general message below is not added as a second failure.
        if (const QString kind = spreadsheetKind(location); !kind.isEmpty()) {
            report.failure(Stage::Database,
                           QStringLiteral("%1 bir Access veritabanı değil: %2. Fiyat gör ekranı ürünleri "
                                          "bir Access veritabanından ya da bir veritabanı sunucusundan okur.")
                               .arg(location, kind),
                           QStringLiteral("ürün listesini CSV olarak kaydedin (Excel'de: Farklı Kaydet, CSV UTF-8), "
                                          "zolvek-mkdb ile ondan veritabanı yapın (sudo /opt/zolvek/zolvek-mkdb "
                                          "fiyatlar.csv /opt/zolvek/urunler.mdb) ve ip= satırına o .mdb dosyasını "
                                          "yazın (README: \"Satış programı yoksa\")."));
            break;
        }
        report.failure(Stage::Database,
                       QStringLiteral("%1 bir Access veritabanı (97-2003 .mdb ya da 2007-2019 .accdb) değil.")
                           .arg(location),
                       QStringLiteral("ip= satırına satış programının .mdb ya da .accdb dosyasını yazın."));
        break;
    case jet::ErrorKind::UnsupportedEncryption:
        report.failure(Stage::Database,
                       QStringLiteral("%1 Access 2007-2019 (.accdb) veritabanı, ama okunamayan bir "
                                      "yöntemle şifrelenmiş: %2.")
                           .arg(location, QString::fromStdString(error.detail)),
                       QStringLiteral("veritabanını Access'te açıp parolasını kaldırın, sonra yeniden "
                                      "parola koyun (Dosya > Bilgi > Parola ile Şifrele): Access 2010 ve "
                                      "sonrası AES ile şifreler."));
        break;
    case jet::ErrorKind::NewerFormat:
        report.failure(
            Stage::Database,
            QStringLiteral("%1 tanınmayan bir Access sürümünde (%2); Access 97-2003 (.mdb) ve "
                           "Access 2007-2019 (.accdb) okunur.")
                .arg(location, QString::fromStdString(error.detail)),
            QStringLiteral(
                "veritabanını Access'te Access 2000-2003 biçiminde kaydedin (Dosya > Farklı Kaydet > "
                "Access 2002-2003 Veritabanı, .mdb) ve ip= satırına o .mdb dosyasını yazın."));
        break;
    // The size is read afresh for the message, so for a file still being copied it can be larger
    // than it was when the error arose.
    case jet::ErrorKind::Truncated:
        report.failure(Stage::Database,
                       QStringLiteral("%1 yarım kalmış: dosya %2 bayt, ilk sayfası bile tam değil.")
                           .arg(location)
                           .arg(QFileInfo(location).size()),
                       QStringLiteral("kopyalama yarıda kesilmiş olabilir: dosyayı satış programının "
                                      "bilgisayarından yeniden kopyalayın ya da son yedeği kopyalayın."));
        break;
    // Two causes share this kind, and the text in the detail tells them apart. If it contains
    // kChangedWhileRead, the file was being written during the read and trying again is the
    // remedy; otherwise the advice is to restore a backup or repair the file.
    case jet::ErrorKind::Damaged:
        report.failure(Stage::Database,
                       QStringLiteral("%1 bozuk: %2. sayfada okunamayan veri (%3).")
                           .arg(location)
                           .arg(error.page)
                           .arg(QString::fromStdString(error.detail)),
                       error.detail.find(jet::kChangedWhileRead) != std::string::npos
                           ? QStringLiteral("dosya okunurken değişti (satış programı yazıyor ya da yedek geri "
                                            "yükleniyor olabilir): birkaç saniye sonra yeniden deneyin.")
                           : fromBackup);
        break;
    // checkDatabase has already tested read permission before it opens the file, so from there
    // this covers a refusal that shows only on opening.
    case jet::ErrorKind::AccessDenied:
        report.failure(
            Stage::Database, QStringLiteral("%1 açılamıyor: izin yok.").arg(location),
            QStringLiteral("okuma izni verin (chmod o+r), paylaşımda mount seçeneklerini denetleyin."));
        break;
    // Kinds without a case of their own still produce a failure, with the name of the kind in the
    // message, so a kind added to the reader later is not passed over in silence.
    default:
        report.failure(Stage::Database,
                       QStringLiteral("%1 okunamıyor (%2).")
                           .arg(location, QString::fromLatin1(jet::errorKindName(error.kind))),
                       QStringLiteral("dosyanın bulunduğu disk ya da paylaşım erişilebilir mi, denetleyin."));
        break;
    }
}

} // namespace zolvek::check
