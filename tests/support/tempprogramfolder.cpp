#include "tempprogramfolder.h"

#include <QDir>
#include <QFile>
#include <QProcess>

namespace zolvek::testsupport {

QString mkdbProgram() {
    return QStringLiteral(ZOLVEK_MKDB_PROGRAM);
}

void startBuiltProgram(QProcess& process, const QString& program, const QStringList& arguments) {
#ifdef ZOLVEK_TEST_EMULATOR
    process.start(QStringLiteral(ZOLVEK_TEST_EMULATOR), QStringList{program} + arguments);
#else
    process.start(program, arguments);
#endif
}

TempProgramFolder::TempProgramFolder() {
    if (!dir_.isValid())
        error_ = dir_.errorString();
}

bool TempProgramFolder::isValid() const {
    return dir_.isValid();
}

QString TempProgramFolder::path() const {
    return dir_.path();
}

QString TempProgramFolder::filePath(const QString& relative) const {
    return dir_.filePath(relative);
}

QString TempProgramFolder::errorString() const {
    return error_;
}

// Always returns false, so that callers can record the reason and leave in one statement. A later
// success does not clear the message.
bool TempProgramFolder::fail(const QString& message) {
    error_ = message;
    return false;
}

QString TempProgramFolder::writeDatabase(const QString& csv, const DatabaseOptions& options,
                                         const QString& name) {
    const QString csvPath = filePath(name + QStringLiteral(".csv"));
    QFile csvFile(csvPath);
    if (!csvFile.open(QIODevice::WriteOnly | QIODevice::Truncate) || csvFile.write(csv.toUtf8()) < 0) {
        fail(csvPath + QStringLiteral(": ") + csvFile.errorString());
        return {};
    }
    csvFile.close();

    const QString output = filePath(name);
    QFile::remove(output);
    QStringList arguments;
    // Handed over in a private file, as installers do, rather than on the command line.
    const QString passwordPath = filePath(name + QStringLiteral(".password"));
    if (!options.password.isEmpty()) {
        QFile passwordFile(passwordPath);
        const QByteArray line = options.password.toUtf8() + '\n';
        if (!passwordFile.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            !passwordFile.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner) ||
            passwordFile.write(line) != line.size()) {
            fail(passwordPath + QStringLiteral(": ") + passwordFile.errorString());
            return {};
        }
        arguments << QStringLiteral("--password-file") << passwordPath;
    }
    if (options.encode)
        arguments << QStringLiteral("--encode");
    arguments << QStringLiteral("--format") << options.format << options.mkdbOptions
              << QStringLiteral("--price-type") << options.priceType << csvPath << output;

    QProcess mkdb;
    startBuiltProgram(mkdb, mkdbProgram(), arguments);
    const bool finished = mkdb.waitForFinished(60000);
    QFile::remove(passwordPath);
    if (!finished || mkdb.exitStatus() != QProcess::NormalExit || mkdb.exitCode() != 0) {
        fail(QStringLiteral("zolvek-mkdb failed (%1): %2")
                 .arg(mkdb.exitCode())
                 .arg(QString::fromLocal8Bit(mkdb.readAllStandardError()) + mkdb.errorString()));
        return {};
    }
    QFile::remove(csvPath);
    return output;
}

bool TempProgramFolder::writeSettingsText(const QByteArray& content) {
    QFile file(filePath(QStringLiteral("QEL.dll")));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(content) != content.size())
        return fail(file.fileName() + QStringLiteral(": ") + file.errorString());
    return true;
}

bool TempProgramFolder::writeSettings(const QString& databaseLocation) {
    return writeSettingsText("[ayar]\r\nip=" + databaseLocation.toUtf8() + "\r\n");
}

bool TempProgramFolder::writePasswordSetting(const QString& password, QFileDevice::Permissions permissions) {
    QFile file(filePath(QStringLiteral("QEL.key")));
    // Created private first, so the password is never readable by others while it is written.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        return fail(file.fileName() + QStringLiteral(": ") + file.errorString());
    const QByteArray line = password.toUtf8() + '\n';
    if (file.write(line) != line.size())
        return fail(file.fileName() + QStringLiteral(": ") + file.errorString());
    // The requested mode is set last, after the password has been flushed to disk under the
    // private one.
    file.close();
    if (!file.setPermissions(permissions))
        return fail(file.fileName() + QStringLiteral(": ") + file.errorString());
    return true;
}

// With no password the database is made without one, yet QEL.key is still written and holds just a
// newline.
bool TempProgramFolder::install(const QString& csv, const DatabaseOptions& options) {
    const QString database = writeDatabase(csv, options);
    return !database.isEmpty() && writeSettings(database) && writePasswordSetting(options.password);
}

} // namespace zolvek::testsupport
