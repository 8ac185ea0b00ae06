// The real zolvek binary on a real X server (Xvfb, no window manager): the close request that a
// window manager sends for Alt+F4 ends the process with status 0, and none of it is left running.

#include "xvfbkiosk.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

class E2eCloseTest : public QObject {
    Q_OBJECT
private slots:
    void closeRequestEndsProcess();
};

void E2eCloseTest::closeRequestEndsProcess() {
    if (const QString tool = zolvek::testsupport::missingTool({"xvfb-run", "Xvfb", "xdotool"});
        !tool.isEmpty())
        QSKIP(qPrintable(QStringLiteral("no X server can be started here: %1 is not installed").arg(tool)));

    // A program folder with nothing in it but the program: no database is needed to close.
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    QVERIFY(!zolvek::testsupport::copyProgramInto(QStringLiteral(ZOLVEK_PROGRAM), folder.path()).isEmpty());

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    QProcess xvfb;
    zolvek::testsupport::startUnderXvfb(xvfb, environment, QStringLiteral(ZOLVEK_DRIVE_SCRIPT),
                                        {folder.path(), QStringLiteral(ZOLVEK_SEND_CLOSE)});
    QVERIFY(xvfb.waitForFinished(120000));
    const QString output = QString::fromLocal8Bit(xvfb.readAll());
    if (!output.contains(QLatin1String("x-server-ready")))
        QSKIP(qPrintable(QStringLiteral("no X server can be started here: ") + output.trimmed()));

    QVERIFY2(output.contains(QLatin1String("window=")), qPrintable(output));
    QVERIFY2(!output.contains(QLatin1String("close-not-sent")), qPrintable(output));
    QVERIFY2(output.contains(QLatin1String("\nstatus=0\n")), qPrintable(output));
    QVERIFY2(output.contains(QLatin1String("\nleft=none\n")), qPrintable(output));
}

QTEST_GUILESS_MAIN(E2eCloseTest)
#include "tst_e2eclose.moc"
