// The serial scanner over a pseudo-terminal standing in for the device, named through a link as
// /dev/serial/by-id/ names one: lines become scans, the device unplugged and plugged back in is
// opened again and each change is logged once, bad lines are refused.

#include "ptypair.h"
#include "serialscanner.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using zolvek::scanner::SerialScanner;
using zolvek::testsupport::pointLink;
using zolvek::testsupport::PtyPair;

namespace {

// A scanner on the link, with what it scanned and logged.
struct ScannerUnderTest {
    explicit ScannerUnderTest(const QString& device)
        : scanner([this, device] { ++openings; return device; },
                  [this](const QString& path, const QString& event, const QString& reason) {
                      log << event + QLatin1Char(' ') + reason;
                      paths << path;
                  },
                  std::chrono::milliseconds(2)) {
        QObject::connect(&scanner, &SerialScanner::scanned, [this](const QString& barcode) { scans << barcode; });
    }
    int openings = 0;
    QStringList paths; // the device each log entry names
    QStringList scans;
    QStringList log;
    SerialScanner scanner;
};

} // namespace

class SerialScannerTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void linesAreScans();
    void unplugAndPlugBackIn();
    void absentAtStart();
    void notATerminal();
    void badLinesRefused();
    void noDeviceSet();

private:
    std::unique_ptr<QTemporaryDir> dir_;
    QString link_;
};

void SerialScannerTest::init() {
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
    link_ = dir_->filePath(QStringLiteral("usb-Tarayici_1234-if00"));
}

void SerialScannerTest::linesAreScans() {
    PtyPair device;
    QVERIFY(device.isOpen());
    QVERIFY(pointLink(link_, device.devicePath()));
    ScannerUnderTest t(link_);
    t.scanner.start();
    QVERIFY(t.scanner.isOpen());
    QCOMPARE(t.log, QStringList{"opened "});
    QCOMPARE(t.paths, QStringList{link_});
    // CR as many scanners end lines; the terminal must not turn it into anything else.
    QVERIFY(device.send("8690000000017\r"));
    QVERIFY(device.send("8690000000024\r\n869"));
    QTRY_COMPARE(t.scans, (QStringList{"8690000000017", "8690000000024"}));
    QVERIFY(device.send("0000000031\n"));
    QTRY_COMPARE(t.scans.size(), 3);
    QCOMPARE(t.scans.last(), QStringLiteral("8690000000031"));
}

void SerialScannerTest::unplugAndPlugBackIn() {
    auto device = std::make_unique<PtyPair>();
    QVERIFY(pointLink(link_, device->devicePath()));
    ScannerUnderTest t(link_);
    t.scanner.start();
    QVERIFY(t.scanner.isOpen());

    // Unplugged in the middle of a line: that part is dropped.
    QVERIFY(device->send("12"));
    device->unplug();
    device.reset();
    // udev removes the stable name with the device: left in place, it would name whatever
    // terminal the kernel hands out next under the same number, another test's among them.
    QVERIFY(QFile::remove(link_));
    QTRY_VERIFY(!t.scanner.isOpen());
    const int openingsWhenClosed = t.openings;
    QTRY_VERIFY(t.openings >= openingsWhenClosed + 5); // tried again and again
    QCOMPARE(t.log.size(), 2);
    QVERIFY2(t.log.at(1).startsWith(QLatin1String("closed ")), qPrintable(t.log.join(u'\n')));

    // Plugged back in: the kernel gives it another terminal, the stable name follows it.
    PtyPair again;
    QVERIFY(pointLink(link_, again.devicePath()));
    QTRY_VERIFY(t.scanner.isOpen());
    QCOMPARE(t.log.size(), 3);
    QCOMPARE(t.log.at(2), QStringLiteral("reopened "));
    QVERIFY(again.send("8690000000017\n"));
    QTRY_COMPARE(t.scans, QStringList{"8690000000017"});
}

void SerialScannerTest::absentAtStart() {
    ScannerUnderTest t(link_);
    t.scanner.start();
    QVERIFY(!t.scanner.isOpen());
    QTRY_VERIFY(t.openings >= 5);
    QCOMPARE(t.log, QStringList{"open-failed No such file or directory"});
    PtyPair device;
    QVERIFY(pointLink(link_, device.devicePath()));
    QTRY_VERIFY(t.scanner.isOpen());
    QCOMPARE(t.log.size(), 2);
    QCOMPARE(t.log.at(1), QStringLiteral("opened "));
    QVERIFY(device.send("42\r"));
    QTRY_COMPARE(t.scans, QStringList{"42"});
}

void SerialScannerTest::notATerminal() {
    QFile file(link_);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("8690000000017\n");
    file.close();
    ScannerUnderTest t(link_);
    t.scanner.start();
    QVERIFY(!t.scanner.isOpen());
    QTRY_VERIFY(t.openings >= 3);
    QCOMPARE(t.log, QStringList{"open-failed not a terminal"});
    QVERIFY(t.scans.isEmpty());
}

void SerialScannerTest::badLinesRefused() {
    PtyPair device;
    QVERIFY(pointLink(link_, device.devicePath()));
    ScannerUnderTest t(link_);
    t.scanner.start();
    QVERIFY(t.scanner.isOpen());

    // 8 KiB without a line end: more than the terminal holds at once, read while it is sent.
    QVERIFY(device.send(QByteArray(8 * 1024, '7')));
    QVERIFY(device.send(QByteArray("\n869\0" "0\n86\xff\n", 11)));
    QVERIFY(device.send("8690000000017\n"));
    QTRY_COMPARE(t.scans, QStringList{"8690000000017"});
    // One line for the run of refused lines, the next run logged again.
    QCOMPARE(t.log, (QStringList{"opened ", "line-refused too-long"}));
    QVERIFY(device.send("\xc3\x28\n42\n"));
    QTRY_COMPARE(t.scans.size(), 2);
    QCOMPARE(t.scans.last(), QStringLiteral("42"));
    QCOMPARE(t.log.last(), QStringLiteral("line-refused not-utf-8"));
    QVERIFY(t.scanner.isOpen());
}

void SerialScannerTest::noDeviceSet() {
    ScannerUnderTest t{QString()};
    t.scanner.start();
    QVERIFY(!t.scanner.isOpen());
    QCOMPARE(t.openings, 1);
    QVERIFY(t.log.isEmpty());
}

QTEST_GUILESS_MAIN(SerialScannerTest)
#include "tst_serialscanner.moc"
