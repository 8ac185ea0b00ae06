// The window's load, activation, change and key-down handlers, driven by real key events into
// the barcode box (no database needed: every key here stays away from the look-up, or finds
// an empty box).

#include "slidefiles.h"
#include "windowundertest.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>

// Each test builds its own temporary folder and window, so typed text, the idle counter and the
// ended flag do not carry over from one row to the next.
class WindowKeysTest : public QObject {
    Q_OBJECT
private slots:
    void startsWithSlideshow_data();
    void startsWithSlideshow();
    void activationRunsOnce();
    void spaceEndsProgram_data();
    void spaceEndsProgram();
    void closeRequestEndsProgram_data();
    void closeRequestEndsProgram();
    void otherKeysResetIdle_data();
    void otherKeysResetIdle();
    void textChangeResetsIdle();
    void enterInEmptyBoxChangesNothing();
};

void WindowKeysTest::startsWithSlideshow_data() {
    QTest::addColumn<bool>("firstSlidePresent");
    QTest::newRow("slayt/1.jpg present") << true;
    QTest::newRow("slayt/1.jpg missing") << false;
}

// A missing first slide must change only the picture: the panel still comes up and the texts are
// the same in both rows.
void WindowKeysTest::startsWithSlideshow() {
    QFETCH(bool, firstSlidePresent);
    QTemporaryDir folder;
    if (firstSlidePresent)
        QVERIFY(zolvek::testsupport::writeSlides(folder.path(), {1}));
    WindowUnderTest w(folder.path());
    QVERIFY(w.show());

    QCOMPARE(w.control<QLabel>("basla")->text(), QStringLiteral("11"));
    QCOMPARE(w.control<QLabel>("say")->text(), QStringLiteral("1"));
    QVERIFY(w.control<QWidget>("slaytframe")->isVisible());
    QCOMPARE(w.control<QWidget>("slaytframe")->pos(), QPoint(0, 0));
    QCOMPARE(w.control<QWidget>("slaytresmi")->pos(), QPoint(0, 0));
    // A null pixmap is expected exactly when no slide was written: with 1.jpg present both sides
    // are false, without it both are true.
    QCOMPARE(w.control<QLabel>("slaytresmi")->pixmap().isNull(), !firstSlidePresent);
    QCOMPARE(w.control<QLabel>("zolvekurunadi")->text(), QStringLiteral("STOK ADI"));
    QCOMPARE(w.control<QLabel>("zolvekfiyati")->text(), QStringLiteral("0,00"));
    QCOMPARE(w.control<QLineEdit>("zolvekbarkodu")->text(), QString());
    // The activation handler gave the box the focus, behind the slideshow panel.
    QTRY_VERIFY(w.control<QLineEdit>("zolvekbarkodu")->hasFocus());
}

void WindowKeysTest::activationRunsOnce() {
    QTemporaryDir folder;
    WindowUnderTest w(folder.path());
    QVERIFY(w.show());
    // The place (5, 7) is a marker. The start leaves the panel at (0, 0), so a second run of the
    // handler would show as the panel moving back there.
    auto* panel = w.control<QWidget>("slaytframe");
    panel->move(5, 7);

    // Another window takes the activation and gives it back: the handler does not run again.
    QWidget other;
    other.show();
    other.activateWindow();
    // Both changes of activation are waited for. Without that the position could be compared
    // before anything had happened, and the test would pass without testing.
    QVERIFY(QTest::qWaitForWindowActive(&other));
    w.window().activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w.window()));
    QCOMPARE(panel->pos(), QPoint(5, 7));
}

void WindowKeysTest::spaceEndsProgram_data() {
    QTest::addColumn<QString>("typedBefore");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::newRow("first key") << QString() << Qt::KeyboardModifiers();
    QTest::newRow("in the middle of a barcode") << QStringLiteral("869") << Qt::KeyboardModifiers();
    QTest::newRow("with Shift") << QStringLiteral("869") << Qt::KeyboardModifiers(Qt::ShiftModifier);
    QTest::newRow("with Ctrl and Alt") << QStringLiteral("1") << (Qt::ControlModifier | Qt::AltModifier);
}

// Space ends the program whatever was typed before it and whichever modifiers are held; typing an
// empty string in the first row sends no key.
void WindowKeysTest::spaceEndsProgram() {
    QFETCH(QString, typedBefore);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QTemporaryDir folder;
    WindowUnderTest w(folder.path());
    QVERIFY(w.show());
    auto* box = w.control<QLineEdit>("zolvekbarkodu");
    QTest::keyClicks(box, typedBefore);
    // The digits must not have ended the program themselves, or the check after Space would prove
    // nothing.
    QVERIFY(!w.ended);

    QTest::keyClick(box, Qt::Key_Space, modifiers);
    QVERIFY(w.ended);
    QCOMPARE(box->text(), typedBefore); // the handler saw the key before its character could land
}

void WindowKeysTest::closeRequestEndsProgram_data() {
    QTest::addColumn<bool>("throughPlatformWindow");
    QTest::newRow("QWidget::close()") << false;
    QTest::newRow("the platform window asked to close") << true;
}

// Closing has to end the program as Space does, both through the widget and through the QWindow
// beneath it, and also with a half-typed barcode in the box.
void WindowKeysTest::closeRequestEndsProgram() {
    QFETCH(bool, throughPlatformWindow);
    QTemporaryDir folder;
    WindowUnderTest w(folder.path());
    QVERIFY(w.show());
    QTest::keyClicks(w.control<QLineEdit>("zolvekbarkodu"), QStringLiteral("869"));

    // windowHandle() is null until the native window exists, so the window has to be shown before
    // this.
    const bool closed = throughPlatformWindow ? w.window().windowHandle()->close() : w.window().close();
    QVERIFY(closed);
    QVERIFY(w.ended);
    QVERIFY(!w.window().isVisible());
}

// Keys that produce no character expect an empty box; they must wake the window all the same.
void WindowKeysTest::otherKeysResetIdle_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("textAfter");
    QTest::newRow("digit") << int(Qt::Key_7) << QStringLiteral("7");
    QTest::newRow("letter") << int(Qt::Key_A) << QStringLiteral("a");
    QTest::newRow("Shift") << int(Qt::Key_Shift) << QString();
    QTest::newRow("Ctrl") << int(Qt::Key_Control) << QString();
    QTest::newRow("left arrow") << int(Qt::Key_Left) << QString();
    QTest::newRow("F5") << int(Qt::Key_F5) << QString();
    QTest::newRow("Tab") << int(Qt::Key_Tab) << QString();
    QTest::newRow("Escape") << int(Qt::Key_Escape) << QString();
}

void WindowKeysTest::otherKeysResetIdle() {
    QFETCH(int, key);
    QFETCH(QString, textAfter);
    QTemporaryDir folder;
    WindowUnderTest w(folder.path());
    QVERIFY(w.show());
    auto* box = w.control<QLineEdit>("zolvekbarkodu");
    // Checked before the key is sent, so that the hidden panel afterwards is known to be the key's
    // doing.
    QVERIFY(w.control<QWidget>("slaytframe")->isVisible());

    QTest::keyClick(box, Qt::Key(key));
    QVERIFY(!w.ended);
    QVERIFY(!w.control<QWidget>("slaytframe")->isVisible());
    // The counter goes from 11 to 1. A digit passes through both the key-down and the text-change
    // handling and must still end at 1, not further on.
    QCOMPARE(w.control<QLabel>("basla")->text(), QStringLiteral("1"));
    QCOMPARE(box->text(), textAfter);
    // Tab would normally move the focus on; the box has to keep it so that the next barcode lands
    // there.
    QVERIFY(box->hasFocus());
}

// setText() sends no key event, so this reaches the change handler alone, as text that arrives
// without typing would.
void WindowKeysTest::textChangeResetsIdle() {
    QTemporaryDir folder;
    WindowUnderTest w(folder.path());
    QVERIFY(w.show());
    w.control<QLineEdit>("zolvekbarkodu")->setText(QStringLiteral("yapıştırılan"));
    QVERIFY(!w.control<QWidget>("slaytframe")->isVisible());
    QCOMPARE(w.control<QLabel>("basla")->text(), QStringLiteral("1"));
}

// The old name and price are markers that a look-up or a reset of the labels would overwrite.
// Unlike the keys in otherKeysResetIdle, Enter in an empty box leaves the counter at 11 and the
// slideshow up.
void WindowKeysTest::enterInEmptyBoxChangesNothing() {
    QTemporaryDir folder;
    WindowUnderTest w(folder.path());
    QVERIFY(w.show());
    auto* name = w.control<QLabel>("zolvekurunadi");
    auto* price = w.control<QLabel>("zolvekfiyati");
    name->setText(QStringLiteral("Önceki ürün"));
    price->setText(QStringLiteral("9,99"));

    // Return and the keypad's Enter are different key codes. Both go to the same window, so the
    // second also shows that the first left the state untouched.
    for (const Qt::Key enter : {Qt::Key_Return, Qt::Key_Enter}) {
        QTest::keyClick(w.control<QLineEdit>("zolvekbarkodu"), enter);
        QCOMPARE(name->text(), QStringLiteral("Önceki ürün"));
        QCOMPARE(price->text(), QStringLiteral("9,99"));
        QCOMPARE(w.control<QLabel>("basla")->text(), QStringLiteral("11"));
        QVERIFY(w.control<QWidget>("slaytframe")->isVisible());
    }
}

QTEST_MAIN(WindowKeysTest)
#include "tst_windowkeys.moc"
