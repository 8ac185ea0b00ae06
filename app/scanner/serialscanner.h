#pragma once

// A barcode scanner on a serial device (USB-CDC /dev/ttyACM0, a USB-serial adapter, a name
// under /dev/serial/by-id/): the terminal is opened without becoming the controlling one, set
// raw and read without blocking as the event loop reports bytes; every line is a scan. When
// the device goes away (unplugged), it is opened again every retry interval until it is back.
// Only the first failure of a run and the opening that ends it are logged.

#include "scanlines.h"

#include <QObject>
#include <QString>
#include <chrono>
#include <functional>

class QSocketNotifier;
class QTimer;

namespace zolvek::scanner {

class SerialScanner : public QObject {
    Q_OBJECT
public:
    // What happened to the device, for the scan log: the path, the event (opened, open-failed,
    // closed, reopened, line-refused) and the system's or the refusal's reason.
    using Log = std::function<void(const QString& device, const QString& event, const QString& reason)>;

    // devicePath is asked at every opening (the tarayici setting, read afresh); an empty path
    // means no serial scanner, and nothing is opened or retried.
    SerialScanner(std::function<QString()> devicePath, Log log,
                  std::chrono::milliseconds retry, QObject* parent = nullptr);
    ~SerialScanner() override;

    // The first opening; later ones follow by themselves.
    void start();
    bool isOpen() const { return fd_ >= 0; }

signals:
    void scanned(const QString& barcode);

private:
    bool openDevice();
    void closeDevice();
    void readAvailable();
    void lost(int error);
    void retry();
    void logEvent(const QString& event, const QString& detail = QString());

    std::function<QString()> devicePath_;
    Log log_;
    QString path_;
    int fd_ = -1;
    bool everOpened_ = false;
    bool failing_ = false;  // the last opening or the device failed, and that was logged
    bool refusing_ = false; // a refused line was logged; the next is logged after a good one
    QSocketNotifier* notifier_ = nullptr;
    QTimer* retryTimer_ = nullptr;
    ScanLines lines_;
};

} // namespace zolvek::scanner
