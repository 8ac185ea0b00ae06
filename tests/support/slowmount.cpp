/*
 * Finds out whether FUSE mounts are possible here, and runs a Python script as a child process
 * that serves one folder at another path. The script gets its timing and gate through environment
 * variables and the two folders as arguments. mount() does not repeat the checks of fuseMissing(),
 * so ask that first.
 */
#include "slowmount.h"

#include <QDir>
#include <QFile>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <fcntl.h>
#include <unistd.h>

namespace zolvek::testsupport {

QString fuseMissing() {
    const int fd = ::open("/dev/fuse", O_RDWR);
    if (fd < 0)
        return QStringLiteral("/dev/fuse cannot be opened (FUSE is not available here)");
    ::close(fd);
    if (QStandardPaths::findExecutable(QStringLiteral("fusermount3")).isEmpty())
        return QStringLiteral("fusermount3 is missing (package fuse3)");
    if (QProcess::execute(QStringLiteral("/usr/bin/python3"),
                          {QStringLiteral("-c"), QStringLiteral("import fusepy")}) != 0)
        return QStringLiteral("python3 cannot import fusepy (package python3-fusepy)");
    return {};
}

QString SlowMount::mount(const QString& source, const QString& target, double delay, double rate,
                         const QString& expectedFile, const QString& gate) {
    target_ = target;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DELAY"), QString::number(delay));
    env.insert(QStringLiteral("RATE"), QString::number(rate));
    if (!gate.isEmpty())
        env.insert(QStringLiteral("GATE"), gate);
    process_.setProcessEnvironment(env);
    process_.setProcessChannelMode(QProcess::MergedChannels);
    process_.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral(ZOLVEK_SLOW_MOUNT_SCRIPT), source, target});
    // 100 rounds of 100 ms make the 10 s limit. The wait doubles as the pause between looks and
    // returns early when the script exits, whose merged output then gives the reason.
    for (int i = 0; i < 100; ++i) {
        if (QFile::exists(QDir(target).filePath(expectedFile)))
            return {};
        if (process_.waitForFinished(100))
            return QStringLiteral("the mount ended: ") + QString::fromLocal8Bit(process_.readAll()).trimmed();
    }
    return QStringLiteral("the mount did not come up within 10 s");
}

// Unmounting comes first because it lets the script end by itself; killing is left for one still
// running 5 s later.
SlowMount::~SlowMount() {
    if (process_.state() == QProcess::NotRunning)
        return;
    QProcess::execute(QStringLiteral("fusermount3"), {QStringLiteral("-u"), target_});
    if (!process_.waitForFinished(5000)) {
        process_.kill();
        process_.waitForFinished(5000);
    }
}

} // namespace zolvek::testsupport
