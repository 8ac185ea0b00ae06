/*
 * Fills a temporary folder with what a look-up needs: the key file, the generated database and the
 * setting holding the database's path. Each step relies on the one before, and the first failure
 * is reported on standard error and ends the work.
 */
#include "benchfolder.h"

#include "ayarlarkayit.h"

#include <QFile>
#include <QProcess>
#include <cstdio>
#include <unistd.h>

bool BenchFolder::create(int rows, const QString& password, const QStringList& mkdbOptions) {
    if (!dir.isValid()) {
        std::fprintf(stderr, "no temporary folder: %s\n", qPrintable(dir.errorString()));
        return false;
    }
    // The key goes first: zolvek-mkdb reads the password from it, so it stays off the command line.
    const QString keyPath = dir.filePath(QStringLiteral("QEL.key"));
    QFile key(keyPath);
    // Permissions are narrowed before the password is written, so it never sits in a file open to
    // other users. The flush matters because another process reads it.
    if (!key.open(QIODevice::WriteOnly) || !key.setPermissions(QFile::ReadOwner | QFile::WriteOwner) ||
        key.write(password.toUtf8() + '\n') < 0 || !key.flush()) {
        std::fprintf(stderr, "cannot write QEL.key\n");
        return false;
    }
    key.close();

    QProcess mkdb;
    mkdb.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    mkdb.start(QStringLiteral(ZOLVEK_MKDB_PROGRAM),
               mkdbOptions + QStringList{QStringLiteral("--password-file"), keyPath,
                                         QStringLiteral("--generate"), QString::number(rows), database()});
    // -1 waits without a limit, since large tables take long. A program that could not be started
    // also ends up here.
    if (!mkdb.waitForFinished(-1) || mkdb.exitStatus() != QProcess::NormalExit || mkdb.exitCode() != 0) {
        std::fprintf(stderr, "zolvek-mkdb failed for %d rows: %s\n", rows, qPrintable(mkdb.errorString()));
        return false;
    }
    // Written back to the disk before any timing: a write-back running meanwhile slows the reads.
    QFile written(database());
    // fsync works on the file, not on this descriptor's own writes, so a read-only handle can
    // flush what the other process wrote.
    if (!written.open(QIODevice::ReadOnly) || ::fsync(written.handle()) != 0) {
        std::fprintf(stderr, "cannot flush %s to the disk\n", qPrintable(database()));
        return false;
    }
    written.close();
    ayarlarkayit::WriteSetting(QStringLiteral("ayar"), QStringLiteral("ip"), database(),
                               dir.filePath(QStringLiteral("QEL.dll")));
    return true;
}

// Pads with zeros to 13 digits: row 42 becomes 0000000000042.
QString generatedBarcode(int row) {
    return QStringLiteral("%1").arg(row, 13, 10, QLatin1Char('0'));
}
