/*
 * Checks a database file in steps, from the plain file up to an opened database, and writes each
 * finding to the Report. File tests come first, then a header probe that tells whether a password
 * is needed, then the password itself, and last the opening, which is timed. A step that cannot be
 * passed reports its reason and ends the check with an empty optional; a warning about a relative
 * path or a slow opening lets it go on. The caller gets a database only when the steps before it
 * have succeeded.
 */
#include "databasecheck.h"

#include "databasefailure.h"
#include "mountcheck.h"
#include "programfolder.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <unistd.h>

namespace zolvek::check {

namespace {

// The look-up gives up on a database that has not answered within this time.
constexpr qint64 lookupBudgetMs = 5000;

using State = platform::PasswordSetting::State;

// Missing, a folder, or not readable for this user or for the one that runs the window.
bool checkFile(Report& report, const CheckContext& context, const QString& location) {
    // The tests run from the most basic to the most specific, and the first that fails gives the
    // only failure reported. A folder, for example, exists and may well be readable, so it has to
    // be caught before the permission tests for its message to be the right one.
    const QFileInfo info(location);
    if (info.isRelative())
        report.warning(QStringLiteral("ip göreli bir yol; pencere onu programın klasörüne göre açar: ") +
                           info.absoluteFilePath(),
                       QStringLiteral("ip= satırına tam yolu yazın."));
    // QFileInfo follows symbolic links, so a link whose target is gone counts as not existing too.
    if (!info.exists()) {
        // A path below a mount point listed in /etc/fstab but not mounted gets its own message,
        // because the remedy is to mount the share, not to correct the path. Without such an entry
        // the general advice below is given.
        if (const std::optional<FstabMount> share = unmountedFstabMount(location)) {
            report.failure(Stage::Database,
                           QStringLiteral("Veritabanı dosyası bulunamadı: %1. %2 klasörü /etc/fstab'da %3 "
                                          "paylaşımının bağlama noktası, ama paylaşım bağlı değil.")
                               .arg(location, share->mountPoint, share->source),
                           QStringLiteral("paylaşımı bağlayın: sudo mount %1. Bağlanmazsa satış bilgisayarı açık mı, "
                                          "paylaşım adı ve kimlik bilgileri dosyası doğru mu, denetleyin; ayrıntı "
                                          "için: sudo journalctl -b | grep -i cifs.")
                               .arg(share->mountPoint));
            return false;
        }
        report.failure(
            Stage::Database, QStringLiteral("Veritabanı dosyası bulunamadı: ") + location,
            QStringLiteral("ip= satırındaki yolu düzeltin; veritabanı bir paylaşımdaysa paylaşımın "
                           "bağlı olduğunu denetleyin (findmnt, mount -a)."));
        return false;
    }
    if (info.isDir()) {
        report.failure(Stage::Database,
                       QStringLiteral("%1 bir klasör, veritabanı dosyası değil.").arg(location),
                       QStringLiteral("ip= satırına .mdb dosyasının kendi yolunu yazın."));
        return false;
    }
    // This asks the kernel about the user running the check, so group membership and the folders
    // on the way are taken into account. The answer says nothing about another user, which is why
    // the window's user is tested separately below.
    if (::access(QFile::encodeName(location).constData(), R_OK) != 0) {
        report.failure(
            Stage::Database,
            QStringLiteral("%1 bu kullanıcı (%2) tarafından okunamıyor.").arg(location, currentUserName()),
            QStringLiteral("okuma izni verin (chmod o+r %1); paylaşımda mount seçeneklerine "
                           "uid= ya da file_mode= ekleyin.")
                .arg(location));
        return false;
    }
    // otherUser is empty when the check already runs as the window's user or that user does not
    // exist; the access test above is then the only one. When it is set, both users must be able
    // to read the file.
    if (context.otherUser && !readableBy(*context.otherUser, location)) {
        report.failure(
            Stage::Database,
            QStringLiteral("Pencereyi çalıştıran kullanıcı %1 veritabanını okuyamaz: %2")
                .arg(context.otherUser->name, location),
            QStringLiteral("dosyaya ve yolundaki klasörlere okuma izni verin (chmod o+r, o+x) ya da "
                           "paylaşımı uid=%1 ile bağlayın.")
                .arg(context.otherUser->name));
        return false;
    }
    return true;
}

} // namespace

std::optional<jet::Database> checkDatabase(Report& report, const CheckContext& context,
                                           const QString& location,
                                           const platform::PasswordSetting& password) {
    report.heading(QStringLiteral("Veritabanı: ") + location);
    if (!checkFile(report, context, location))
        return std::nullopt;

    const std::string path = QFile::encodeName(location).toStdString();
    const std::u16string given = password.password.toStdU16String();
    // This probe separates three outcomes: an error other than WrongPassword means the file cannot
    // be used and ends the check, WrongPassword means that a password is needed, and no error
    // means that none is.
    const jet::Error header = jet::Database::checkPassword(path, u"");
    if (header && header.kind != jet::ErrorKind::WrongPassword) {
        reportDatabaseFailure(report, location, header);
        return std::nullopt;
    }
    // Only no error or WrongPassword can reach this line, so the kind alone decides.
    const bool hasPassword = header.kind == jet::ErrorKind::WrongPassword;
    QElapsedTimer clock;
    const QString keyPath = programPath(context.programFolder, QStringLiteral("\\QEL.key"));
    if (hasPassword) {
        // A missing QEL.key is a failure of the password stage only because this database needs
        // one; for a database without a password the setting's state is not looked at.
        if (password.state == State::Missing) {
            report.failure(
                Stage::Password, QStringLiteral("Veritabanı parolalı, ama QEL.key yok."),
                QStringLiteral("parolayı %1 dosyasının ilk satırına yazın; chown %2 %1 && chmod 600 %1")
                    .arg(keyPath, context.windowUser));
            return std::nullopt;
        }
        // With the setting in another state than Ok its password is not tried, and the check ends
        // with a warning instead of a failure.
        if (password.state != State::Ok) {
            report.warning(
                QStringLiteral("Veritabanı parolalı; QEL.key kullanılamadığından tablolar denetlenmedi."));
            return std::nullopt;
        }
        // The window's first scan derives the key from the password: timed from here on, not
        // from the open below, which finds the key kept.
        clock.start();
        if (jet::Database::checkPassword(path, given).kind == jet::ErrorKind::WrongPassword) {
            report.failure(
                Stage::Password, QStringLiteral("QEL.key'deki parola veritabanının parolası değil."),
                QStringLiteral("%1 dosyasının ilk satırına veritabanının parolasını yazın (büyük/küçük "
                               "harf fark eder; satırda başka bir şey olmasın).")
                    .arg(keyPath));
            return std::nullopt;
        }
        report.ok(QStringLiteral("Veritabanı parolalı; QEL.key'deki parola doğru."));
    } else {
        report.ok(QStringLiteral("Veritabanında parola yok."));
    }

    // The clock is already running for a database with a password, so there the time covers
    // deriving the key as well as opening. Without a password it starts here and covers the
    // opening alone. Starting it again unconditionally would lose the first part.
    if (!clock.isValid())
        clock.start();
    jet::Result<jet::Database> opened = jet::Database::openFile(path, given);
    const qint64 took = clock.elapsed();
    if (const jet::Error* error = jet::failure(opened)) {
        reportDatabaseFailure(report, location, *error);
        return std::nullopt;
    }
    // The failure test above has returned for an error, so the result holds a Database here and
    // std::get cannot throw.
    jet::Database database = std::move(std::get<jet::Database>(opened));
    const jet::Format* format = jet::formatOf(database.header().version);
    report.ok(QStringLiteral("Veritabanı açılıyor (%1 ms).").arg(took));
    // Jet's RC4 encodes the pages whatever the password; an .accdb file's pages are encrypted
    // under its password.
    const QString label = QString::fromLatin1(format ? format->label : "");
    // An empty name means that the pages are stored plainly, so it is tested first. A name with a
    // format whose pages use JetRc4 is reported as encoding, and anything else, including a
    // version formatOf does not know, as encryption with the name shown.
    const std::string& encryption = database.header().encryption;
    if (encryption.empty())
        report.detail(QStringLiteral("%1 veritabanı, sayfaları kodlanmamış.").arg(label));
    else if (format && format->pageEncoding == jet::Format::PageEncoding::JetRc4)
        report.detail(QStringLiteral("%1 veritabanı, sayfaları kodlanmış (RC4).").arg(label));
    else
        report.detail(QStringLiteral("%1 veritabanı, sayfaları şifreli (%2).")
                          .arg(label, QString::fromStdString(encryption)));
    // The comparison is strict: 5000 ms passes and 5001 ms warns. The database is returned either
    // way, so the table checks can still run on a slow share.
    if (took > lookupBudgetMs)
        report.warning(QStringLiteral("Veritabanının açılması %1 ms sürdü; pencere %2 ms sonra vazgeçer.")
                           .arg(took)
                           .arg(lookupBudgetMs),
                       QStringLiteral("veritabanını bu bilgisayara ya da daha hızlı bir paylaşıma alın."));
    return database;
}

} // namespace zolvek::check
