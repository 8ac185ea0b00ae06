// Scans from a serial scanner in the real window: lines written into a pseudo-terminal that
// QEL.dll names as tarayici, looked up as a barcode typed into the box and Enter.

#include "ptypair.h"
#include "tempprogramfolder.h"
#include "windowundertest.h"

#include <QLabel>
#include <QLineEdit>
#include <QTest>

using zolvek::testsupport::PtyPair;
using zolvek::testsupport::TempProgramFolder;

class WindowSerialTest : public QObject {
    Q_OBJECT
private slots:
    void linesScannedInTheWindow();
};

void WindowSerialTest::linesScannedInTheWindow() {
    QLocale::setDefault(QLocale(QLocale::Turkish, QLocale::Turkey));
    PtyPair device;
    QVERIFY(device.isOpen());
    TempProgramFolder folder;
    const QString database = folder.writeDatabase(QStringLiteral("barkod;urun;satis\n"
                                                                 "8690000000017;Çay 1 kg;1234.5\n"
                                                                 "AB 12;Boşluklu Kod;3\n"),
                                                  {});
    QVERIFY2(!database.isEmpty(), qPrintable(folder.errorString()));
    QVERIFY(folder.writeSettingsText("[ayar]\r\nip=" + database.toUtf8() + "\r\ntarayici=" +
                                     device.devicePath().toUtf8() + "\r\n"));
    WindowUnderTest w(folder.path());
    QVERIFY(w.show());
    auto* box = w.control<QLineEdit>("zolvekbarkodu");
    auto* name = w.control<QLabel>("zolvekurunadi");
    auto* price = w.control<QLabel>("zolvekfiyati");
    QVERIFY(w.control<QWidget>("slaytframe")->isVisible());

    // Trimmed as a typed barcode; the slideshow ends as for a key.
    QVERIFY(device.send(" 8690000000017 \r\n"));
    QTRY_COMPARE(name->text(), QStringLiteral("Çay 1 kg"));
    QCOMPARE(price->text(), QStringLiteral("1.234,50"));
    QCOMPARE(box->text(), QString());
    QVERIFY(box->hasFocus());
    QVERIFY(!w.control<QWidget>("slaytframe")->isVisible());
    QCOMPARE(w.control<QLabel>("basla")->text(), QStringLiteral("1"));

    // A space in a serial line is part of the barcode, not the Space key.
    QVERIFY(device.send("AB 12\r"));
    QTRY_COMPARE(name->text(), QStringLiteral("Boşluklu Kod"));
    QCOMPARE(price->text(), QStringLiteral("3,00"));
    QVERIFY(!w.ended);

    // Keys typed into the box before a serial scan do not become part of it.
    QTest::keyClicks(box, QStringLiteral("99"));
    QVERIFY(device.send("8690000000017\n"));
    QTRY_COMPARE(name->text(), QStringLiteral("Çay 1 kg"));
    QCOMPARE(box->text(), QString());

    QVERIFY(device.send("1\n"));
    QTRY_COMPARE(name->text(), QStringLiteral(" Ürün Kayıtlı Değil"));
    QCOMPARE(price->text(), QStringLiteral("0,00"));
}

QTEST_MAIN(WindowSerialTest)
#include "tst_windowserial.moc"
