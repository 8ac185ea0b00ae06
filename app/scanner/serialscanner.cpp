/*
 * Keeps a serial device open and turns its bytes into scanned signals, driven by the event loop.
 * start and the retry timer go through openDevice, which ties readAvailable to a socket notifier.
 * readAvailable feeds ScanLines until no bytes are left; on end of file or an error, lost closes
 * the device and starts the timer again. fd_ is -1 while no device is open.
 */
#include "serialscanner.h"

#include <QSocketNotifier>
#include <QTimer>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

namespace zolvek::scanner {

namespace {

QString errorText(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

// The device as a scanner's terminal: bytes as they come, no echo, no line editing, no
// translation of CR, no signals from the bytes; the modem lines do not matter.
bool makeRaw(int fd) {
    termios settings{};
    if (::tcgetattr(fd, &settings) != 0)
        return false;
    ::cfmakeraw(&settings);
    settings.c_cflag |= CLOCAL | CREAD;
    // With VMIN at 0 an idle read could return 0, which readAvailable takes for a hang-up.
    settings.c_cc[VMIN] = 1;
    settings.c_cc[VTIME] = 0;
    return ::tcsetattr(fd, TCSANOW, &settings) == 0;
}

} // namespace

SerialScanner::SerialScanner(std::function<QString()> devicePath, Log log,
                             std::chrono::milliseconds retry, QObject* parent)
    : QObject(parent), devicePath_(std::move(devicePath)), log_(std::move(log)) {
    retryTimer_ = new QTimer(this);
    retryTimer_->setObjectName(QStringLiteral("tarayicizamani"));
    retryTimer_->setInterval(retry);
    connect(retryTimer_, &QTimer::timeout, this, &SerialScanner::retry);
}

SerialScanner::~SerialScanner() {
    closeDevice();
}

void SerialScanner::start() {
    if (!openDevice() && !path_.isEmpty())
        retryTimer_->start();
}

void SerialScanner::retry() {
    // A failed opening leaves the timer running; a path that has become empty ends the retries.
    if (openDevice() || path_.isEmpty())
        retryTimer_->stop();
}

bool SerialScanner::openDevice() {
    path_ = devicePath_();
    if (path_.isEmpty())
        return false;
    const QByteArray name = path_.toLocal8Bit();
    // O_NONBLOCK also keeps the opening from waiting for a carrier signal.
    const int fd = ::open(name.constData(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        if (!failing_)
            logEvent(QStringLiteral("open-failed"), errorText(error));
        failing_ = true;
        return false;
    }
    if (!makeRaw(fd)) {
        // Kept before close, which may overwrite errno.
        const int error = errno;
        ::close(fd);
        if (!failing_)
            logEvent(QStringLiteral("open-failed"), error == ENOTTY ? QStringLiteral("not a terminal") : errorText(error));
        failing_ = true;
        return false;
    }
    fd_ = fd;
    lines_.reset();
    notifier_ = new QSocketNotifier(fd_, QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &SerialScanner::readAvailable);
    logEvent(everOpened_ ? QStringLiteral("reopened") : QStringLiteral("opened"));
    everOpened_ = true;
    failing_ = false;
    return true;
}

void SerialScanner::closeDevice() {
    if (notifier_) {
        // Disabled before the descriptor is closed, so it does not watch a number the system may
        // hand out again. Deletion waits because this can run inside the notifier's own activated
        // signal.
        notifier_->setEnabled(false);
        notifier_->deleteLater();
        notifier_ = nullptr;
    }
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
    lines_.reset();
}

void SerialScanner::readAvailable() {
    char buffer[4096];
    for (;;) {
        const ssize_t count = ::read(fd_, buffer, sizeof buffer);
        if (count > 0) {
            const FedLines fed = lines_.feed(QByteArrayView(buffer, count));
            for (const Refusal refusal : fed.refusals) {
                if (!refusing_)
                    logEvent(QStringLiteral("line-refused"), QString::fromLatin1(refusalName(refusal)));
                refusing_ = true;
            }
            for (const QString& barcode : fed.scans) {
                refusing_ = false;
                emit scanned(barcode);
                // A slot may run an event loop in which lost closes the device; the remaining
                // scans are then dropped and fd_ is not read again.
                if (fd_ < 0)
                    return;
            }
            continue;
        }
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return;
        // End of file (a hang-up) or an error such as EIO: the device is gone.
        lost(count == 0 ? 0 : errno);
        return;
    }
}

void SerialScanner::lost(int error) {
    closeDevice();
    logEvent(QStringLiteral("closed"), error == 0 ? QStringLiteral("hang-up") : errorText(error));
    // The closed event counts as the first failure, so failed retries stay out of the log until an
    // opening succeeds.
    failing_ = true;
    retryTimer_->start();
}

void SerialScanner::logEvent(const QString& event, const QString& detail) {
    if (log_)
        log_(path_, event, detail);
}

} // namespace zolvek::scanner
