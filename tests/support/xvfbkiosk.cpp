/*
 * Readies and launches the program for the end-to-end tests: a look-up of needed tools, a private
 * copy of the executable, and a start through xvfb-run. Failures come back as strings, and nothing
 * here waits for the process, so the caller has to wait and read its output.
 */
#include "xvfbkiosk.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

namespace zolvek::testsupport {

QString missingTool(std::initializer_list<const char*> tools) {
    for (const char* tool : tools) {
        if (QStandardPaths::findExecutable(QLatin1String(tool)).isEmpty())
            return QLatin1String(tool);
    }
    return {};
}

QString copyProgramInto(const QString& program, const QString& folder) {
    const QString copy = QDir(folder).filePath(QStringLiteral("zolvek"));
    // QFile::copy does not overwrite, so a folder that already holds a file of this name gives the
    // empty result.
    if (!QFile::copy(program, copy) ||
        !QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner))
        return {};
    return copy;
}

void startUnderXvfb(QProcess& process, QProcessEnvironment environment, const QString& script,
                    const QStringList& arguments) {
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QStringLiteral("xvfb-run"),
                  QStringList{QStringLiteral("-a"), QStringLiteral("-s"),
                              QStringLiteral("-screen 0 1366x768x24 -nolisten tcp"), script} +
                      arguments);
}

} // namespace zolvek::testsupport
