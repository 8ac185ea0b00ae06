/*
 * Runs the external database writer for a test and blocks until it ends, so a non-empty result
 * means a normal exit with code 0.
 */
#include "mkdb_run.h"

#include "tempprogramfolder.h"

#include <QFile>
#include <QProcess>

namespace jettest {

QString runMkdb(const QTemporaryDir& dir, const QString& name, const QStringList& arguments,
                const QString& csv, QString* error) {
    QStringList args = arguments;
    // Tests for null, not empty: an empty but non-null csv still writes a file and passes its
    // path.
    if (!csv.isNull()) {
        const QString csvPath = dir.filePath(name + QStringLiteral(".csv"));
        // f closes at the end of this block, which flushes the CSV before the process starts.
        QFile f(csvPath);
        if (!f.open(QIODevice::WriteOnly) || f.write(csv.toUtf8()) < 0)
            return {};
        args << csvPath;
    }
    const QString out = dir.filePath(name);
    args << out;
    QProcess mkdb;
    mkdb.start(zolvek::testsupport::mkdbProgram(), args);
    const bool ok =
        mkdb.waitForFinished(120000) && mkdb.exitStatus() == QProcess::NormalExit && mkdb.exitCode() == 0;
    if (!ok) {
        if (error)
            *error = QString::fromLocal8Bit(mkdb.readAllStandardError()) + mkdb.errorString();
        return {};
    }
    return out;
}

} // namespace jettest
