/*
 * Reports how usable the password file is and hands the setting on to the caller.
 * readPasswordSetting decides the state; the helpers here look at the file's mode and owner again
 * only to word the finding. Problems are entered under Stage::Password, with the chown and chmod
 * command in the fix, and the setting is returned in every state, failures included.
 */
#include "passwordfilecheck.h"

#include "programfolder.h"

#include <QFile>
#include <QFileInfo>
#include <sys/stat.h>

namespace zolvek::check {

namespace {

// What others may do with the file: "okunabiliyor", "değiştirilebiliyor" or both.
QString othersMay(const QString& path) {
    struct stat st {};
    // If stat fails the mode is unknown, and the word for readable stands in.
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return QStringLiteral("okunabiliyor");
    // Group counts as others here: mode 0640 gives readable, 0660 gives both.
    const bool read = (st.st_mode & (S_IRGRP | S_IROTH)) != 0;
    const bool write = (st.st_mode & (S_IWGRP | S_IWOTH)) != 0;
    if (read && write)
        return QStringLiteral("okunabiliyor ve değiştirilebiliyor");
    return write ? QStringLiteral("değiştirilebiliyor") : QStringLiteral("okunabiliyor");
}

// "0640, sahibi root", for telling the installer what to change.
QString modeAndOwner(const QString& path) {
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return QString();
    // The mask drops the file type bits, so a regular file's 0100640 prints as 0640: base 8, at
    // least four places, filled with zeros.
    return QStringLiteral("izinler %1, sahibi %2")
        .arg(st.st_mode & 07777, 4, 8, QLatin1Char('0'))
        .arg(QFileInfo(path).owner());
}

} // namespace

platform::PasswordSetting checkPasswordFile(Report& report, const CheckContext& context) {
    const QString path = programPath(context.programFolder, QStringLiteral("\\QEL.key"));
    // %2 stands twice in the text, and the one arg() call fills both places with the path.
    const QString fix = QStringLiteral("chown %1 %2 && chmod 600 %2").arg(context.windowUser, path);
    report.heading(QStringLiteral("Parola dosyası: ") + path);

    const platform::PasswordSetting setting = platform::readPasswordSetting(path);
    switch (setting.state) {
    case platform::PasswordSetting::State::Missing:
        report.ok(QStringLiteral("QEL.key yok (veritabanı parolasızsa gerekmez)."));
        break;
    case platform::PasswordSetting::State::Refused:
        report.failure(Stage::Password,
                       QStringLiteral("QEL.key başka kullanıcılarca %1 (%2); program onu yanlış "
                                      "parola gibi geri çevirir.")
                           .arg(othersMay(path), modeAndOwner(path)),
                       fix);
        break;
    case platform::PasswordSetting::State::Unreadable:
        report.failure(Stage::Password,
                       QStringLiteral("QEL.key bu kullanıcı (%1) için okunamıyor (%2).")
                           .arg(currentUserName(), modeAndOwner(path)),
                       QStringLiteral("parolayı tek satırlık düz bir dosyaya yazın; ") + fix);
        break;
    case platform::PasswordSetting::State::Ok:
        // A good read so far covers only the user running the check. When the window runs as
        // someone else, that user must be able to read the file too; if not, the break leaves the
        // switch before the ok line.
        if (context.otherUser && !readableBy(*context.otherUser, path)) {
            report.failure(
                Stage::Password,
                QStringLiteral("Pencereyi çalıştıran kullanıcı %1 QEL.key dosyasını okuyamaz (%2).")
                    .arg(context.otherUser->name, modeAndOwner(path)),
                fix);
            break;
        }
        report.ok(QStringLiteral("QEL.key okunuyor (%1).").arg(modeAndOwner(path)));
        break;
    }
    return setting;
}

} // namespace zolvek::check
