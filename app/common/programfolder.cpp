/*
 * Locates files beside the running program through the /proc/self/exe link, falling back to the
 * current directory when that link cannot be read whole.
 */
#include "programfolder.h"

#include <QDir>
#include <QFileInfo>

#include <unistd.h>

#include <climits>

namespace zolvek {

QString programFolder()
{
    char buffer[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer);
    // readlink writes no terminating zero and cuts a long path silently, so a completely filled
    // buffer counts as failure.
    if (n <= 0 || static_cast<size_t>(n) >= sizeof buffer)
        return QDir::currentPath();
    const QFileInfo exe(QString::fromLocal8Bit(buffer, static_cast<qsizetype>(n)));
    return exe.canonicalPath().isEmpty() ? exe.absolutePath() : exe.canonicalPath();
}

QString programPath(const QString& folder, const QString& windowsTail)
{
    QString tail = windowsTail;
    tail.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (folder.endsWith(QLatin1Char('/')) && tail.startsWith(QLatin1Char('/')))
        tail.remove(0, 1);
    return folder + tail;
}

} // namespace zolvek
