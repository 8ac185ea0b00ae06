#pragma once

// A folder mounted read-only as a slow network share (a FUSE file system, slowmount.py): each
// read waits a round trip plus its bytes at a given rate, and, while a gate file exists, until
// it is gone, as on a share that stopped answering. Taken down again when the object goes.

#include <QProcess>
#include <QString>

namespace zolvek::testsupport {

// Why FUSE mounts cannot be made here (no /dev/fuse, fusermount3 or fusepy), or empty.
QString fuseMissing();

class SlowMount {
public:
    SlowMount() = default;
    SlowMount(const SlowMount&) = delete;
    SlowMount& operator=(const SlowMount&) = delete;
    ~SlowMount();

    // Mounts source at target: delay seconds a read plus its bytes at rate bytes a second;
    // reads wait while the file gate exists (none when empty), each adding a line to the file
    // gate + ".held". Empty when mounted, with expectedFile seen in it; otherwise why not.
    QString mount(const QString& source, const QString& target, double delay, double rate,
                  const QString& expectedFile, const QString& gate = {});

private:
    QProcess process_;
    QString target_;
};

} // namespace zolvek::testsupport
