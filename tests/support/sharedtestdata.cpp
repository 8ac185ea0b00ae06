/*
 * Locates shared test files under a folder taken from the environment or, when that is unset or
 * empty, from a compile-time default; a path that is not an existing file comes back as an empty
 * string.
 */
#include "sharedtestdata.h"

#include <QDir>
#include <QFileInfo>

namespace zolvek::testsupport {

QString sharedTestdataFolder() {
    const QString fromEnvironment = qEnvironmentVariable("ZOLVEK_SHARED_TESTDATA");
    return fromEnvironment.isEmpty() ? QStringLiteral(ZOLVEK_SHARED_TESTDATA_DEFAULT) : fromEnvironment;
}

QString sharedTestFile(const QString& name) {
    const QString path = QDir(sharedTestdataFolder()).filePath(name);
    return QFileInfo(path).isFile() ? path : QString();
}

QString sharedAccdbFile(const QString& name) {
    const QString path = QDir(sharedTestdataFolder()).filePath(QStringLiteral("../accdb/") + name);
    return QFileInfo(path).isFile() ? QDir::cleanPath(path) : QString();
}

} // namespace zolvek::testsupport
