/*
 * Drives the two stacking calls on real widgets and checks the on-top flag after them. The main
 * test is table-driven: one string spells the calls, a second the state expected after each, and a
 * loop walks both in step while holding visibility and geometry to their first values. The other
 * two tests cover a window that is not shown yet, and arguments that are not top-level windows.
 */
#include "ayarlarkayit.h"

#include <QTest>
#include <QWidget>
#include <QWindow>

// MakeTopMost and MakeNotTopMost: the stacking state changes, nothing else does.
class StackingTest : public QObject {
    Q_OBJECT

private slots:
    void stateAfterEachCall_data();
    void stateAfterEachCall();
    void raisedBeforeShown();
    void childWidgetIsLeftAlone();
};

static bool staysOnTop(const QWidget& w) {
    // Reads the native window's flag, not the widget's; a widget without a native window counts as
    // not on top.
    return w.windowHandle() != nullptr && w.windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint);
}

void StackingTest::stateAfterEachCall_data() {
    QTest::addColumn<QString>("calls");  // T: MakeTopMost, N: MakeNotTopMost
    QTest::addColumn<QString>("states"); // expected state after each call, 1: on top
    QTest::newRow("raise") << "T"
                           << "1";
    QTest::newRow("raise an already raised window") << "TT"
                                                    << "11";
    QTest::newRow("raise and lower") << "TN"
                                     << "10";
    QTest::newRow("lower a window that is not raised") << "N"
                                                       << "0";
    // The second N finds nothing to lower and must not toggle the flag back: T, N, N, T gives 1,
    // 0, 0, 1.
    QTest::newRow("lower twice, raise again") << "TNNT"
                                              << "1001";
}

void StackingTest::stateAfterEachCall() {
    QFETCH(QString, calls);
    QFETCH(QString, states);
    QWidget window;
    window.setGeometry(120, 80, 320, 240);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Taken after exposure, as the window system may still move the window while showing it.
    const QRect geometry = window.geometry();
    QVERIFY(!staysOnTop(window));

    for (qsizetype i = 0; i < calls.size(); ++i) {
        if (calls[i] == u'T')
            ayarlarkayit::MakeTopMost(&window);
        else
            ayarlarkayit::MakeNotTopMost(&window);
        const bool expected = states[i] == u'1';
        QCOMPARE(staysOnTop(window), expected);
        QCOMPARE(window.windowFlags().testFlag(Qt::WindowStaysOnTopHint), expected);
        QVERIFY(window.isVisible());
        QCOMPARE(window.geometry(), geometry);
    }
}

void StackingTest::raisedBeforeShown() {
    QWidget window;
    window.setGeometry(10, 20, 200, 100);
    ayarlarkayit::MakeTopMost(&window);
    // Passes only if the call itself made the native window, since nothing has been shown yet.
    QVERIFY(staysOnTop(window));
    QVERIFY(!window.isVisible());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY(staysOnTop(window));
    // The position is left out: the window system may choose another one on showing.
    QCOMPARE(window.geometry().size(), QSize(200, 100));
}

void StackingTest::childWidgetIsLeftAlone() {
    QWidget window;
    QWidget child(&window);
    ayarlarkayit::MakeTopMost(&child);
    ayarlarkayit::MakeTopMost(nullptr);
    QVERIFY(child.windowHandle() == nullptr); // not made a native window of its own
    QVERIFY(!child.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
}

QTEST_MAIN(StackingTest)
#include "tst_stacking.moc"
