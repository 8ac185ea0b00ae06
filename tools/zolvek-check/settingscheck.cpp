/*
 * Finds out whether QEL.dll gives the window a usable ip value, and returns that value for the
 * checks that follow. The file is read with the same size limit and the same setting routine the
 * window uses, so what passes here is what the window will get. The questions go from the outside
 * in: can the file be read, is there a section, a key, a value, is the value whole, and is it a
 * path this PC can open. The first no is reported as a settings failure with its remedy and gives
 * nullopt.
 */
#include "settingscheck.h"

#include "ayarlarkayit.h"
#include "codepagefile.h"
#include "profileformat.h"
#include "programfolder.h"
#include "regularfile.h"
#include "mountcheck.h"
#include "servercheck.h"
#include "windowspath.h"

#include <QFileInfo>
#include <sys/stat.h>

namespace zolvek::check {

namespace {

// What the profile routine hands over at most: 255 bytes of buffer less the terminating NUL.
constexpr qsizetype maxValueBytes = 254;

const QString exampleLine = QStringLiteral("ip=/mnt/dukkan/urunler.mdb");

// A leading // is also a local path here, so only when nothing is there.
bool isWindowsPath(const QString& value) {
    // A value such as //sunucu/pay is taken for a Windows share only when nothing exists at that
    // path here; a doubled slash in front of a real local path does no harm. Other values that
    // look like Windows paths count without looking at the disk.
    return looksLikeWindowsPath(value) && (!value.startsWith(QLatin1String("//")) || !QFileInfo::exists(value));
}

// The sections other than ayar that hold a key ip, for a hint.
QStringList sectionsWithIp(QStringView text) {
    // Walks the text with the same line parser the settings are read with, keeping the section it
    // is in. Each section is listed once, even if ip stands in it several times.
    QStringList sections;
    QString current;
    for (qsizetype at = 0; at < text.size();) {
        const platform::ProfileLine line = platform::parseProfileLine(text, at);
        // Moved on before the line is looked at, so every kind of line, also one that is neither
        // section nor key, brings the loop forward.
        at = line.next;
        if (line.kind == platform::ProfileLine::Kind::Section)
            current = line.name.toString();
        else if (line.kind == platform::ProfileLine::Kind::Key &&
                 line.name.compare(u"ip", Qt::CaseInsensitive) == 0 &&
                 current.compare(u"ayar", Qt::CaseInsensitive) != 0 && !sections.contains(current))
            sections << current;
    }
    return sections;
}

// What a file of this kind is called, for one that is not a regular file.
QString kindOf(const struct stat& status) {
    // Takes the status of the opened file, so for a link it describes what the link leads to.
    if (S_ISDIR(status.st_mode))
        return QStringLiteral("bir klasör");
    if (S_ISFIFO(status.st_mode))
        return QStringLiteral("bir adlandırılmış boru (FIFO)");
    if (S_ISCHR(status.st_mode) || S_ISBLK(status.st_mode))
        return QStringLiteral("bir aygıt");
    if (S_ISSOCK(status.st_mode))
        return QStringLiteral("bir soket");
    return QStringLiteral("özel bir dosya");
}

// Why the window's read of QEL.dll at path gave nothing, told from the file itself.
void reportRefusedFile(Report& report, const QString& path, const QString& example) {
    // Built once because three of the remedies end in it: whatever stands at the path has to make
    // way for a plain copy of the example.
    const QString replace = QStringLiteral("yerine düz bir metin dosyası koyun: %1 dosyasını QEL.dll adıyla "
                                           "kopyalayın ve [ayar] bölümüne veritabanının yolunu yazın (%2).")
                                .arg(example, exampleLine);
    const QString treatedAsMissing = QStringLiteral("pencere onu okumaz, QEL.dll yokmuş gibi çalışır");
    // Opened anew because the failed read told only that there was no text. The state then
    // separates the causes, and for an open file its size is looked at next.
    const platform::RegularFile opened = platform::RegularFile::openForReading(path);
    switch (opened.state()) {
    case platform::RegularFile::State::Missing:
        report.failure(Stage::SettingsFile, QStringLiteral("QEL.dll yok: ") + path,
                       QStringLiteral("%1 dosyasını %2 adıyla kopyalayın ve [ayar] bölümüne veritabanının "
                                      "yolunu yazın (%3).")
                           .arg(example, path, exampleLine));
        return;
    case platform::RegularFile::State::NotRegular: {
        // When the path is a link, the target is named too; otherwise the message would call
        // QEL.dll a folder or a device while the installer sees only a link.
        const QFileInfo link(path);
        const QString target = link.isSymLink()
                                   ? QStringLiteral(" (%1 dosyasına bağlantı)").arg(link.symLinkTarget())
                                   : QString();
        report.failure(Stage::SettingsFile,
                       QStringLiteral("QEL.dll %1%2, düz bir dosya değil; %3: %4")
                           .arg(kindOf(opened.status()), target, treatedAsMissing, path),
                       QStringLiteral("onu kaldırın ve ") + replace);
        return;
    }
    case platform::RegularFile::State::Unopenable:
        report.failure(Stage::SettingsFile, QStringLiteral("QEL.dll okunamıyor (izin yok): ") + path,
                       QStringLiteral("okuma izni verin: chmod 644 ") + path);
        return;
    case platform::RegularFile::State::Open:
        break;
    }
    // A file of exactly the limit is not too large; only one byte more is.
    if (opened.status().st_size > platform::maxProfileFileBytes) {
        report.failure(Stage::SettingsFile,
                       QStringLiteral("QEL.dll çok büyük: %1 bayt, ayar dosyası en çok %2 bayt olabilir; "
                                      "%3: %4")
                           .arg(opened.status().st_size)
                           .arg(platform::maxProfileFileBytes)
                           .arg(treatedAsMissing, path),
                       QStringLiteral("ayar dosyası birkaç satırdır; ") + replace);
        return;
    }
    // A regular file within the limit that still did not read: a read error, or it grew meanwhile.
    report.failure(Stage::SettingsFile, QStringLiteral("QEL.dll okunamıyor (okuma hatası): ") + path,
                   QStringLiteral("dosyayı silip ") + replace);
}

} // namespace

std::optional<QString> checkSettings(Report& report, const CheckContext& context) {
    const QString& programFolder = context.programFolder;
    const QString path = programPath(programFolder, QStringLiteral("\\QEL.dll"));
    const QString example = programPath(programFolder, QStringLiteral("\\QEL.dll.example"));
    report.heading(QStringLiteral("Ayar dosyası: ") + path);

    // The window's own read: what it refuses reads there as a missing QEL.dll.
    const std::optional<platform::DecodedFile> file =
        platform::readDecodedFile(path, platform::maxProfileFileBytes);
    if (!file) {
        reportRefusedFile(report, path, example);
        return std::nullopt;
    }

    // Section and key are reported apart, because the remedies differ: a missing section needs two
    // lines in the file, a missing key only one.
    const platform::ProfileLocation where = platform::locateProfileValue(file->text, u"ayar", u"ip");
    if (!where.sectionFound) {
        report.failure(
            Stage::SettingsFile, QStringLiteral("%1 dosyasında [ayar] bölümü yok.").arg(path),
            QStringLiteral("dosyaya [ayar] satırını ve altına %1 satırını ekleyin.").arg(exampleLine));
        return std::nullopt;
    }
    if (!where.keyFound) {
        // An ip line under the wrong heading looks right to the eye, so the sections that hold one
        // are named in the message.
        const QStringList elsewhere = sectionsWithIp(file->text);
        QString text = QStringLiteral("%1 dosyasının [ayar] bölümünde ip anahtarı yok.").arg(path);
        if (!elsewhere.isEmpty())
            text += QStringLiteral(" ip başka bölümde duruyor: [%1].")
                        .arg(elsewhere.join(QStringLiteral("], [")));
        report.failure(Stage::SettingsFile, text,
                       QStringLiteral("[ayar] satırının altına %1 satırını yazın.").arg(exampleLine));
        return std::nullopt;
    }

    // The value is fetched twice: stored is the whole text from the file, value is what the
    // window's routine hands over. They differ when the routine has cut it.
    const QString stored = platform::profileValue(file->text, where.key).toString();
    const QString value = ayarlarkayit::ReadSetting(QStringLiteral("ayar"), QStringLiteral("ip"), path);
    // Comes before the comparison so that an empty line is called empty and does not go on as a
    // location.
    if (stored.isEmpty()) {
        report.failure(
            Stage::SettingsFile, QStringLiteral("%1 dosyasında ip= satırı boş.").arg(path),
            QStringLiteral("eşittir işaretinin ardına veritabanının yolunu yazın (%1).").arg(exampleLine));
        return std::nullopt;
    }
    if (value != stored) { // cut to 254 bytes of the file's own encoding
        // A path of 300 ASCII bytes, for instance, would arrive as its first 254 and lead to
        // another place or to none. The part that is kept is shown, so the installer sees where it
        // breaks off; it passes through shownLocation because it may be a server address.
        report.failure(
            Stage::SettingsFile,
            QStringLiteral("ip değeri %1 bayt; program yalnızca ilk %2 baytı okur: %3")
                .arg(stored.toUtf8().size())
                .arg(maxValueBytes)
                .arg(shownLocation(value)),
            QStringLiteral("veritabanını daha kısa bir yola koyun ya da ona kısa bir bağlantı "
                           "yapın (ln -s UZUN_YOL /mnt/dukkan/urunler.mdb) ve ip= satırına onu yazın."));
        return std::nullopt;
    }
    // Asked only once the value is known to be whole, so the decision rests on the full path.
    if (isWindowsPath(value)) {
        report.failure(
            Stage::SettingsFile, QStringLiteral("ip bir Windows yolu: %1").arg(value),
            QStringLiteral("bu bilgisayar Windows yollarını açamaz. Paylaşımı salt okunur bağlayın: "
                           "/etc/fstab'a %1 satırını ekleyin; /root/.kasa kimlik bilgileri dosyasına %2 yazın "
                           "ve chmod 600 /root/.kasa yapın; sonra sudo mkdir -p /mnt/dukkan && sudo mount "
                           "/mnt/dukkan. ip= satırına yerel yolu yazın: %3.")
                .arg(suggestedFstabLine(context.windowUser), credentialsFileText(), exampleLine));
        return std::nullopt;
    }
    // The read above was made with the rights of whoever runs this check. If the window runs as
    // another user, that one's right to read the file has to be tested separately.
    if (context.otherUser && !readableBy(*context.otherUser, path)) {
        report.failure(Stage::SettingsFile,
                       QStringLiteral("Pencereyi çalıştıran kullanıcı %1 QEL.dll dosyasını okuyamaz.")
                           .arg(context.otherUser->name),
                       QStringLiteral("chmod 644 ") + path);
        return std::nullopt;
    }
    // ip= may be a server address with a password in it, so the printed form is masked while the
    // caller gets the value unchanged.
    report.ok(QStringLiteral("[ayar] ip = ") + shownLocation(value));
    return value;
}

} // namespace zolvek::check
