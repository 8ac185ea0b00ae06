#include "ptypair.h"

#include <QCoreApplication>
#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

namespace zolvek::testsupport {

PtyPair::PtyPair() {
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
    if (master < 0)
        return;
    const char* name = nullptr;
    if (::grantpt(master) != 0 || ::unlockpt(master) != 0 || !(name = ::ptsname(master))) {
        ::close(master);
        return;
    }
    master_ = master;
    slave_ = QString::fromLocal8Bit(name);
}

PtyPair::~PtyPair() {
    unplug();
}

bool PtyPair::send(QByteArrayView bytes) {
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t written = ::write(master_, bytes.data() + done, size_t(bytes.size() - done));
        if (written < 0 && errno == EINTR)
            continue;
        // The terminal's input buffer is full: the reader in this thread must run first.
        if (written < 0 && errno == EAGAIN) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
            continue;
        }
        if (written <= 0)
            return false;
        done += written;
    }
    return true;
}

void PtyPair::unplug() {
    if (master_ >= 0)
        ::close(master_);
    master_ = -1;
}

bool pointLink(const QString& link, const QString& target) {
    QFile::remove(link);
    return QFile::link(target, link);
}

} // namespace zolvek::testsupport
