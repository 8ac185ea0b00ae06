// The idle timer's tick: the idle counter in basla and the slideshow panel's visibility.

#include "slideshow.h"
#include "slideshowtestwindow.h"

#include <QTest>

using zolvek::slideshow::idleTick;

// Each table row sets up a caption, the panel's visibility and a locale, makes one tick and checks
// what the tick left behind. The other test makes ten ticks in a row, so that a tick's output
// becomes the next one's input.
class IdleTickTest : public QObject {
    Q_OBJECT

private slots:
    // Runs after each table row as well, so a Turkish default locale does not leak into the next
    // case.
    void cleanup() { QLocale::setDefault(QLocale::c()); }

    void stateTable_data();
    void stateTable();
    void tenthTickAfterResetShowsPanel();
};

void IdleTickTest::stateTable_data() {
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("counter");
    QTest::addColumn<bool>("shown");
    QTest::addColumn<QString>("counterAfter");
    QTest::addColumn<bool>("shownAfter");

    QTest::newRow("start-up: first tick keeps the slideshow") << "C"
                                                              << "11" << true << "12" << true;
    QTest::newRow("slideshow shown goes on counting") << "C"
                                                      << "57" << true << "58" << true;
    QTest::newRow("no upper limit") << "C"
                                    << "999999" << true << "1000000" << true;
    QTest::newRow("price checker after a reset") << "C"
                                                 << "1" << false << "2" << false;
    QTest::newRow("price checker, 9 to 10") << "C"
                                            << "9" << false << "10" << false;
    // The new count decides, not the old one: 10 becomes 11 and the panel appears, while 9
    // becoming 10 leaves it hidden.
    QTest::newRow("price checker, 10 to 11 shows the slideshow") << "C"
                                                                 << "10" << false << "11" << true;
    // The panel's earlier state does not count: a new value of 4 is below the threshold, so a
    // shown panel is hidden.
    QTest::newRow("visibility set on every tick") << "C"
                                                  << "3" << true << "4" << false;
    // Text without a leading number reads as 0, and one tick makes it 1.
    QTest::newRow("caption not a number restarts the count") << "C"
                                                             << "abc" << false << "1" << false;
    QTest::newRow("empty caption") << "C"
                                   << "" << true << "1" << false;
    QTest::newRow("leading number of the caption") << "C"
                                                   << "7 x" << false << "8" << false;
    // The caption stays as it is, since there is no finite number to add one to, yet it counts as
    // past the threshold.
    QTest::newRow("caption too large to count: shown") << "C"
                                                       << "1e999" << false << "1e999" << true;
    // The point is accepted although Turkish uses a comma; 8.5 plus 1 is written back as 9,5.
    QTest::newRow("fraction in the user's format") << "tr_TR"
                                                   << "8.5" << false << "9,5" << false;
    QTest::newRow("Turkish locale, 10 to 11") << "tr_TR"
                                              << "10" << false << "11" << true;
}

void IdleTickTest::stateTable() {
    QFETCH(QString, locale);
    QFETCH(QString, counter);
    QFETCH(bool, shown);
    QFETCH(QString, counterAfter);
    QFETCH(bool, shownAfter);
    // The tick is called without a locale, so the row's locale reaches it through the default one.
    QLocale::setDefault(QLocale(locale));
    SlideshowTestWindow window;
    // isVisible is true only while the parents are visible too, so without this the rows expecting
    // a shown panel would fail.
    window.show();
    window.basla->setText(counter);
    window.slaytframe->setVisible(shown);

    idleTick(window.basla, window.slaytframe);

    QCOMPARE(window.basla->text(), counterAfter);
    QCOMPARE(window.slaytframe->isVisible(), shownAfter);
}

void IdleTickTest::tenthTickAfterResetShowsPanel() {
    SlideshowTestWindow window;
    window.show();
    // The idle reset: panel hidden, counter "1".
    window.slaytframe->hide();
    window.basla->setText(QStringLiteral("1"));

    // Tick n leaves n + 1 in the caption, so nine ticks end at 10, the last value with the panel
    // hidden.
    for (int tick = 1; tick <= 9; ++tick) {
        idleTick(window.basla, window.slaytframe);
        QCOMPARE(window.basla->text(), QString::number(tick + 1));
        QVERIFY2(!window.slaytframe->isVisible(), qPrintable(QStringLiteral("shown at tick %1").arg(tick)));
    }
    idleTick(window.basla, window.slaytframe);
    QCOMPARE(window.basla->text(), QStringLiteral("11"));
    QVERIFY(window.slaytframe->isVisible());
}

// Widgets need a full QApplication, which this macro creates.
QTEST_MAIN(IdleTickTest)
#include "tst_idletick.moc"
