// The real zolvek binary on a real X server (Xvfb, no window manager): a barcode typed with
// xdotool shows its product, a screenshot shows it, and Space ends the process with status 0
// within a second.

#include "tempprogramfolder.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

class E2eWindowTest : public QObject {
    Q_OBJECT
private slots:
    void scanShowsProductAndSpaceEnds();
};

void E2eWindowTest::scanShowsProductAndSpaceEnds() {
    for (const char* tool : {"xvfb-run", "Xvfb", "xdotool", "import"}) {
        if (QStandardPaths::findExecutable(QLatin1String(tool)).isEmpty())
            QSKIP(
                qPrintable(QStringLiteral("no X server can be started here: %1 is not installed").arg(tool)));
    }

    zolvek::testsupport::TempProgramFolder folder;
    QVERIFY2(folder.install(QStringLiteral("barkod;urun;satis\n"
                                           "8690504012345;Kavrulmuş Fındık İçi 1 kg;1249.9\n"
                                           "8690000000017;Çay;12.5\n"),
                            {QStringLiteral("kiosk"), true, QStringLiteral("currency")}),
             qPrintable(folder.errorString()));
    // The program folder is the executable's own folder, so the kiosk runs from a copy.
    const QString program = folder.filePath(QStringLiteral("zolvek"));
    QVERIFY(QFile::copy(QStringLiteral(ZOLVEK_PROGRAM), program));
    QVERIFY(QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    const QString shot =
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("zolvek-e2e.png"));
    QFile::remove(shot);

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    environment.remove(QStringLiteral("LC_ALL"));
    environment.remove(QStringLiteral("LC_NUMERIC"));
    environment.insert(QStringLiteral("LANG"), QStringLiteral("tr_TR.UTF-8"));
    QProcess xvfb;
    xvfb.setProcessEnvironment(environment);
    xvfb.setProcessChannelMode(QProcess::MergedChannels);
    xvfb.start(QStringLiteral("xvfb-run"),
               {QStringLiteral("-a"), QStringLiteral("-s"),
                QStringLiteral("-screen 0 1366x768x24 -nolisten tcp"), QStringLiteral(ZOLVEK_DRIVE_SCRIPT),
                folder.path(), QStringLiteral("8690504012345"), shot});
    QVERIFY(xvfb.waitForFinished(90000));
    const QString output = QString::fromLocal8Bit(xvfb.readAll());
    if (!output.contains(QLatin1String("x-server-ready")))
        QSKIP(qPrintable(QStringLiteral("no X server can be started here: ") + output.trimmed()));

    QVERIFY2(output.contains(QLatin1String("\nstatus=0")), qPrintable(output));
    // The window took the keyboard focus without a window manager.
    const QString window = output.section(QLatin1String("window="), 1).section(QLatin1Char('\n'), 0, 0);
    const QString focus = output.section(QLatin1String("focus="), 1).section(QLatin1Char('\n'), 0, 0);
    QCOMPARE(focus, window);

    QImage image(shot);
    QVERIFY2(!image.isNull(), qPrintable(output));
    QCOMPARE(image.size(), QSize(1366, 768));
    // The price checker is on show, not the slideshow: the dark grey title band across the top.
    QCOMPARE(image.pixelColor(683, 20), QColor(0x40, 0x40, 0x40));
    // Dark ink in the name label (y 265..513) and in the price label (x 212..1081, y 477..830).
    const auto inkIn = [&](const QRect& area) {
        int ink = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                ink += qGray(image.pixel(x, y)) < 80;
        return ink;
    };
    QVERIFY(inkIn(QRect(20, 270, 1320, 200)) > 2000);
    QVERIFY(inkIn(QRect(212, 480, 870, 280)) > 10000);
}

QTEST_GUILESS_MAIN(E2eWindowTest)
#include "tst_e2ewindow.moc"
