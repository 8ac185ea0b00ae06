#include "exportgrep.h"

#include <QProcess>

bool runExportGrep(const QString& database, const QString& barcode) {
    QProcess shell;
    // The file and the barcode reach the shell as arguments, never as part of the script.
    shell.start(QStringLiteral("/bin/sh"),
                {QStringLiteral("-c"), QStringLiteral("mdb-export \"$1\" urunler | grep -- \"$2\""),
                 QStringLiteral("sh"), database, barcode});
    if (!shell.waitForFinished(-1) || shell.exitStatus() != QProcess::NormalExit || shell.exitCode() != 0)
        return false;
    return !shell.readAllStandardOutput().isEmpty();
}
