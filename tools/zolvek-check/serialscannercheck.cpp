/*
 * Reads the scanner's device name from the settings and tests it in the order a person would put
 * it right: present, readable, a terminal. The first test that fails gives one warning with its
 * remedy and ends the check, so each later test can rely on the earlier ones.
 */
#include "serialscannercheck.h"

#include "ayarlarkayit.h"
#include "programfolder.h"

#include <QFile>
#include <QFileInfo>
#include <fcntl.h>
#include <unistd.h>

namespace zolvek::check {

namespace {

// Opened as the window opens it (and closed again at once): whether it is a terminal.
bool isTerminal(const QString& device) {
    // O_NOCTTY keeps the port from becoming this process's controlling terminal, and O_NONBLOCK
    // keeps open() from waiting for a carrier on a serial line.
    const int fd = ::open(QFile::encodeName(device).constData(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool terminal = ::isatty(fd) == 1;
    ::close(fd);
    return terminal;
}

} // namespace

void checkSerialScanner(Report& report, const CheckContext& context) {
    const QString device = ayarlarkayit::ReadSetting(QStringLiteral("ayar"), QStringLiteral("tarayici"),
                                                     programPath(context.programFolder, QStringLiteral("\\QEL.dll")));
    // No tarayici= means no scanner to check, so not even the heading is printed.
    if (device.isEmpty())
        return;
    report.heading(QStringLiteral("Seri tarayıcı: ") + device);
    const QFileInfo info(device);
    // QFileInfo follows links, so a by-id link whose device is gone counts as absent too.
    if (!info.exists()) {
        report.warning(QStringLiteral("%1 yok: tarayıcı takılı değil ya da adı başka.").arg(device),
                       QStringLiteral("tarayıcıyı takın; adını ls -l /dev/serial/by-id/ ile bulup tarayici= "
                                      "satırına yazın. Pencere tarayıcıyı her saniye yeniden arar."));
        return;
    }
    const QString target = info.canonicalFilePath();
    // access() answers for the user running the check; context.otherUser, when set, must be able
    // to read the device as well. The link's target is tested and named beside the configured
    // name.
    if (::access(QFile::encodeName(target).constData(), R_OK) != 0 ||
        (context.otherUser && !readableBy(*context.otherUser, target))) {
        report.warning(QStringLiteral("%1 (%2) pencereyi çalıştıran kullanıcı %3 tarafından okunamıyor.")
                           .arg(device, target, context.otherUser ? context.otherUser->name : currentUserName()),
                       QStringLiteral("kullanıcıyı aygıtın grubuna ekleyin (seri portlar için dialout: "
                                      "sudo adduser %1 dialout) ve pencereyi yeniden başlatın.")
                           .arg(context.otherUser ? context.otherUser->name : currentUserName()));
        return;
    }
    if (!isTerminal(target)) {
        report.warning(QStringLiteral("%1 bir seri port (uçbirim aygıtı) değil; pencere onu okumaz.").arg(device),
                       QStringLiteral("tarayici= satırına tarayıcının aygıtını yazın (/dev/ttyACM0, "
                                      "/dev/serial/by-id/...)."));
        return;
    }
    report.ok(QStringLiteral("%1 bir seri port ve Fiyat gör ekranı onu okuyabilir; her satırı bir barkod.").arg(device));
}

} // namespace zolvek::check
