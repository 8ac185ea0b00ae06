#include "benchfolder.h"

#include "ayarlarkayit.h"

#include <QFile>
#include <QProcess>
#include <cstdio>

bool BenchFolder::create(int rows, const QString& password) {
    if (!dir.isValid()) {
        std::fprintf(stderr, "no temporary folder: %s\n", qPrintable(dir.errorString()));
        return false;
    }
    QProcess mkdb;
    mkdb.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    mkdb.start(QStringLiteral(ZOLVEK_MKDB_PROGRAM),
               {QStringLiteral("--password"), password, QStringLiteral("--generate"), QString::number(rows),
                database()});
    if (!mkdb.waitForFinished(-1) || mkdb.exitStatus() != QProcess::NormalExit || mkdb.exitCode() != 0) {
        std::fprintf(stderr, "zolvek-mkdb failed for %d rows: %s\n", rows, qPrintable(mkdb.errorString()));
        return false;
    }

    ayarlarkayit::WriteSetting(QStringLiteral("ayar"), QStringLiteral("ip"), database(),
                               dir.filePath(QStringLiteral("QEL.dll")));
    QFile key(dir.filePath(QStringLiteral("QEL.key")));
    if (!key.open(QIODevice::WriteOnly) || key.write(password.toUtf8() + '\n') < 0 ||
        !key.setPermissions(QFile::ReadOwner | QFile::WriteOwner)) {
        std::fprintf(stderr, "cannot write QEL.key\n");
        return false;
    }
    return true;
}

QString generatedBarcode(int row) {
    return QStringLiteral("%1").arg(row, 13, 10, QLatin1Char('0'));
}
