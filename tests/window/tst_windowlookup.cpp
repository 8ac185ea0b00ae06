// Scans into the real window: barcodes typed as key events into the barcode box (or pasted,
// where the Space key could not type them), Enter, and the product looked up in a real
// database written by zolvek-mkdb, through QEL.dll and QEL.key in a temporary program folder.

#include "indexbytefiles.h"
#include "tempprogramfolder.h"
#include "windowundertest.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

using zolvek::testsupport::DatabaseOptions;
using zolvek::testsupport::IndexByte;
using zolvek::testsupport::TempProgramFolder;

// Lets IndexByte be a QTest data column and be read back with QFETCH. The macro specializes a Qt
// template, so it has to stand at global scope, outside the namespaces, and before the first use
// in addColumn.
Q_DECLARE_METATYPE(zolvek::testsupport::IndexByte)

namespace {

// Holds letters outside ASCII, a semicolon, quotes and an equals sign, so the tests that lock a
// database with it find their product only if those characters survive both the settings and the
// opening of the file.
const QString password = QStringLiteral("Dükkân-1;\"x\"=2");

// Gives the rows that suit a price column type; a type other than "text" or "double" gets the
// currency rows at the end. The tests name these barcodes and expect these exact names and prices,
// so a changed row has to be changed in their data as well.
QString csvFor(const QString& priceType) {
    if (priceType == QLatin1String("text"))
        return QStringLiteral("barkod;urun;satis\n"
                              "8690000000079;Un;yok\n"
                              "8690000000086;Pirinç;12.000,50\n");
    if (priceType == QLatin1String("double"))
        return QStringLiteral("barkod;urun;satis\n"
                              "8690000000062;Yarım kuruş;1.005\n");
    // Each oddity here has a test row that leans on it: spaces around a name, an apostrophe in a
    // barcode, an empty name, an empty price, a price halfway between two kuruş. The two rows that
    // share a barcode must keep their order, because the first one is the expected answer.
    return QStringLiteral("barkod;urun;satis\n"
                          "8690000000017;  Çay 1 kg  ;1234.5\n"
                          "8690000000024;Şeker;12.75\n"
                          "86'90;Tırnaklı Kutu;3\n"
                          "8690000000031;;5\n"
                          "8690000000048;Tuz;\n"
                          "8690000000055;İlk;1\n"
                          "8690000000055;İkinci;2\n"
                          "8690000000093;Yarım kuruş;1.005\n"
                          "22;Sakız;0.5\n");
}

const QLocale turkish(QLocale::Turkish, QLocale::Turkey);
const QLocale american(QLocale::English, QLocale::UnitedStates);

// Queues a key press and release instead of delivering them at once as QTest::keyClick does, so
// they wait until the event loop next runs. The events are made with new because the queue takes
// ownership and deletes them. A line edit inserts the event's text, not its key code, so a digit
// needs text.
void sendKey(QWidget* target, Qt::Key key, const QString& text = QString()) {
    QCoreApplication::postEvent(target, new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier, text));
    QCoreApplication::postEvent(target, new QKeyEvent(QEvent::KeyRelease, key, Qt::NoModifier, text));
}

} // namespace

// Each test builds its own temporary program folder, opens the window on it, scans through the
// barcode box and reads the answer from the labels. The folder is declared before the window, so
// it outlives the window and its files are there for as long as the window may read them.
class WindowLookupTest : public QObject {
    Q_OBJECT
private slots:
    void cleanup();
    // QTest pairs scan_data with scan by name and runs scan once for each row; the other _data
    // slots work the same way.
    void scan_data();
    void scan();
    void failureLeavesCleared_data();
    void failureLeavesCleared();
    void accdbFiles_data();
    void accdbFiles();
    void damagedIndexShowsTheScansAnswer_data();
    void damagedIndexShowsTheScansAnswer();
    void keysTypedDuringLookupComeAfter();
    void settingsReadAtEveryScan();
    void weighedLabelDrawn();

private:
    // After every look-up of a box that was not empty.
    static void checkReadyForNextScan(WindowUnderTest& w);
    // Starts the window on folder, types barcode and Enter: the labels show name and price.
    static void scanShows(const QString& folder, const QString& barcode, const QString& name, const QString& price);
};

// Runs after each data row, also when a check failed and left the test early, so a locale set by
// one test does not decide how the next one reads and writes prices.
void WindowLookupTest::cleanup() {
    QLocale::setDefault(QLocale::system());
}

// A failed check returns from this helper only: the test is then marked as failed, but the caller
// carries on with its next line.
void WindowLookupTest::checkReadyForNextScan(WindowUnderTest& w) {
    auto* box = w.control<QLineEdit>("zolvekbarkodu");
    // An empty box that has the focus is what lets the next scan start: its digits arrive without
    // a click and are not appended to the old barcode.
    QCOMPARE(box->text(), QString());
    QVERIFY(box->hasFocus());
    QCOMPARE(w.control<QLabel>("basla")->text(), QStringLiteral("1"));
    QVERIFY(!w.control<QWidget>("slaytframe")->isVisible());
    QVERIFY(!w.ended);
}

// Reads the labels straight after Enter without waiting, which works because the look-up runs to
// its end inside the handling of that key. The caller sets the locale and prepares the folder
// first.
void WindowLookupTest::scanShows(const QString& folder, const QString& barcode, const QString& name,
                                 const QString& price) {
    WindowUnderTest w(folder);
    QVERIFY(w.show());
    auto* box = w.control<QLineEdit>("zolvekbarkodu");
    QTest::keyClicks(box, barcode);
    QTest::keyClick(box, Qt::Key_Return);
    QCOMPARE(w.control<QLabel>("zolvekurunadi")->text(), name);
    QCOMPARE(w.control<QLabel>("zolvekfiyati")->text(), price);
    checkReadyForNextScan(w);
}

void WindowLookupTest::scan_data() {
    QTest::addColumn<QString>("priceType");
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<bool>("pasted");
    QTest::addColumn<QString>("barcode");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("price");

    // The leading space belongs to the text the window shows; the labels are compared exactly, so
    // it has to stay.
    const QString notFound = QStringLiteral(" Ürün Kayıtlı Değil");
    QTest::newRow("found, name trimmed, Turkish") << "currency" << turkish << false << "8690000000017"
                                                  << "Çay 1 kg"
                                                  << "1.234,50";
    QTest::newRow("found, US English") << "currency" << american << false << "8690000000017"
                                       << "Çay 1 kg"
                                       << "1,234.50";
    QTest::newRow("not found") << "currency" << turkish << false << "8690000000000" << notFound << "0,00";
    // Three spaces are not an empty box, so this still counts as a scan and gets the answer for an
    // unknown barcode.
    QTest::newRow("spaces only") << "currency" << turkish << true << "   " << notFound << "0,00";
    // The test first checks that the box holds the spaces, then expects the product, so the
    // trimming has to happen in the look-up and not while the text is entered.
    QTest::newRow("pasted with spaces around") << "currency" << turkish << true << "  8690000000024 "
                                               << "Şeker"
                                               << "12,75";
    QTest::newRow("quote in the barcode") << "currency" << turkish << false << "86'90"
                                          << "Tırnaklı Kutu"
                                          << "3,00";
    // The product exists, so its price is shown beside an empty name; the text for an unknown
    // barcode would be wrong here.
    QTest::newRow("null name") << "currency" << turkish << false << "8690000000031"
                               << ""
                               << "5,00";
    QTest::newRow("null price") << "currency" << turkish << false << "8690000000048"
                                << "Tuz"
                                << "0,00";
    QTest::newRow("same barcode twice: the first row") << "currency" << turkish << false << "8690000000055"
                                                       << "İlk"
                                                       << "1,00";
    // A tie has to go up: 1.005 becomes 1,01, where rounding half to even would give 1,00.
    QTest::newRow("currency halfway") << "currency" << turkish << false << "8690000000093"
                                      << "Yarım kuruş"
                                      << "1,01";
    // The double nearest to 1.005 lies slightly below it, so rounding the raw binary value to two
    // places would give 1,00. The expected 1,01 asks for rounding by the decimal value.
    QTest::newRow("double halfway") << "double" << turkish << false << "8690000000062"
                                    << "Yarım kuruş"
                                    << "1,01";
    // A text price is read by the default locale: in Turkish the dot groups thousands and the
    // comma starts the decimals, so "12.000,50" is twelve thousand and a half.
    QTest::newRow("text price, Turkish") << "text" << turkish << false << "8690000000086"
                                         << "Pirinç"
                                         << "12.000,50";
    QTest::newRow("text price not a number") << "text" << turkish << false << "8690000000079"
                                             << "Un"
                                             << "0,00";
    // The same text is no valid number under US English, where a comma cannot follow the decimal
    // point. The price falls back to zero while the name is still shown.
    QTest::newRow("Turkish text price under US English") << "text" << american << false << "8690000000086"
                                                         << "Pirinç"
                                                         << "0,00";
}

void WindowLookupTest::scan() {
    QFETCH(QString, priceType);
    QFETCH(QLocale, locale);
    QFETCH(bool, pasted);
    QFETCH(QString, barcode);
    QFETCH(QString, name);
    QFETCH(QString, price);

    // Set before the window is built and the scan is made, since both the reading of text prices
    // and the format of the price label follow the default locale.
    QLocale::setDefault(locale);
    TempProgramFolder folder;
    // "1.005" reads both ways: the decimal mark is given.
    QVERIFY2(folder.install(csvFor(priceType), {password, true, priceType, QStringLiteral("jet4"),
                                                {QStringLiteral("--decimal"), QStringLiteral("dot")}}),
             qPrintable(folder.errorString()));
    WindowUnderTest w(folder.path());
    QVERIFY(w.show());
    auto* box = w.control<QLineEdit>("zolvekbarkodu");

    if (pasted)
        box->insert(barcode);
    else
        QTest::keyClicks(box, barcode);
    // Makes sure the whole barcode reached the box, so that a wrong label further down points to
    // the look-up and not to the typing.
    QCOMPARE(box->text(), barcode);
    QTest::keyClick(box, Qt::Key_Return);

    QCOMPARE(w.control<QLabel>("zolvekurunadi")->text(), name);
    QCOMPARE(w.control<QLabel>("zolvekfiyati")->text(), price);
    checkReadyForNextScan(w);
}

// An Access 2007-2019 database, in clear and encrypted: the same labels as a Jet file gives;
// a wrong password in QEL.key shows what a wrong Jet password shows.
void WindowLookupTest::accdbFiles_data() {
    // "stored" is the password the file is written with, empty for a file in clear; "given" is the
    // one put into QEL.key. Only the last row makes them differ.
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("given");
    QTest::addColumn<QString>("barcode");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("price");
    const QString notFound = QStringLiteral(" Ürün Kayıtlı Değil");
    QTest::newRow("in clear, found") << "" << "" << "8690000000017" << "Çay 1 kg" << "1.234,50";
    QTest::newRow("in clear, not found") << "" << "" << "8690000000000" << notFound << "0,00";
    QTest::newRow("encrypted, found") << password << password << "8690000000024" << "Şeker" << "12,75";
    QTest::newRow("encrypted, not found") << password << password << "8690000000000" << notFound << "0,00";
    // The name stays empty instead of saying that the product is not registered: a database that
    // cannot be opened must not look like a missing product.
    QTest::newRow("encrypted, wrong password") << password << "dükkân-1" << "8690000000017" << "" << "0,00";
}

void WindowLookupTest::accdbFiles() {
    QFETCH(QString, stored);
    QFETCH(QString, given);
    QFETCH(QString, barcode);
    QFETCH(QString, name);
    QFETCH(QString, price);
    QLocale::setDefault(turkish);
    TempProgramFolder folder;
    zolvek::testsupport::DatabaseOptions options;
    options.password = stored;
    options.format = QStringLiteral("accdb");
    QVERIFY2(folder.install(csvFor(QStringLiteral("currency")), options), qPrintable(folder.errorString()));
    // Comes after install, which has already written a QEL.key for the stored password; this
    // replaces it with the password under test.
    QVERIFY(folder.writePasswordSetting(given));
    scanShows(folder.path(), barcode, name, price);
}

void WindowLookupTest::failureLeavesCleared_data() {
    QTest::addColumn<QString>("setup");
    QTest::newRow("no settings file") << "no-settings";
    QTest::newRow("database not reachable") << "unreachable";
    QTest::newRow("wrong password") << "wrong-password";
    QTest::newRow("no password setting") << "no-key";
}

void WindowLookupTest::failureLeavesCleared() {
    QFETCH(QString, setup);
    QLocale::setDefault(turkish);
    TempProgramFolder folder;
    QVERIFY2(
        folder.install(csvFor(QStringLiteral("currency")), {password, false, QStringLiteral("currency")}),
        qPrintable(folder.errorString()));
    // Each branch breaks one part of a folder that worked until then, so this has to follow
    // install. A row name that matches no branch would leave the folder whole, and the test would
    // fail because the product is found.
    if (setup == QLatin1String("no-settings"))
        QVERIFY(QFile::remove(folder.filePath(QStringLiteral("QEL.dll"))));
    else if (setup == QLatin1String("unreachable"))
        QVERIFY(folder.writeSettings(QStringLiteral("/nonexistent/zolvek/urunler.mdb")));
    else if (setup == QLatin1String("wrong-password"))
        QVERIFY(folder.writePasswordSetting(QStringLiteral("dükkân-1")));
    else if (setup == QLatin1String("no-key"))
        QVERIFY(QFile::remove(folder.filePath(QStringLiteral("QEL.key"))));

    WindowUnderTest w(folder.path());
    QVERIFY(w.show());
    auto* box = w.control<QLineEdit>("zolvekbarkodu");
    // This barcode is in the database, so the empty name below can only come from the broken
    // setup.
    QTest::keyClicks(box, QStringLiteral("8690000000017"));
    QTest::keyClick(box, Qt::Key_Enter); // the keypad's Enter
    QCOMPARE(w.control<QLabel>("zolvekurunadi")->text(), QString());
    QCOMPARE(w.control<QLabel>("zolvekfiyati")->text(), QStringLiteral("0,00"));
    checkReadyForNextScan(w);
}

void WindowLookupTest::damagedIndexShowsTheScansAnswer_data() {
    QTest::addColumn<IndexByte>("which");
    QTest::addColumn<QString>("barcode");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("price");
    QTest::newRow("two leaf entries run together") << IndexByte::MergedEntries << "8699999999999"
                                                   << "FIRST" << "1,00";
    QTest::newRow("a root entry split") << IndexByte::RootMaskBit << "8690000000001" << "Ürün 1" << "2,00";
    // The index names a row for the barcode that the table does not hold: as for a database
    // that cannot be read.
    QTest::newRow("a row changed under its entry") << IndexByte::RowUnderEntry << "8690000001500" << ""
                                                   << "0,00";
}

// One changed byte in the barkod index or under it: the window shows what reading the table
// shows, or an unreadable database where table and index contradict each other.
void WindowLookupTest::damagedIndexShowsTheScansAnswer() {
    QFETCH(IndexByte, which);
    QFETCH(QString, barcode);
    QFETCH(QString, name);
    QFETCH(QString, price);
    QLocale::setDefault(turkish);
    TempProgramFolder folder;
    // writeDatabase makes just the database, without a password; the settings that point to it are
    // written separately below.
    const QString database = folder.writeDatabase(zolvek::testsupport::indexByteCsv(), {});
    QVERIFY2(!database.isEmpty(), qPrintable(folder.errorString()));
    QString error;
    // The byte is changed once the file is complete and before a window reads it. The result is
    // checked because the rows that expect the table's own answer could pass on an undamaged file
    // too, and would then prove nothing.
    QVERIFY2(zolvek::testsupport::changeIndexByte(database, which, &error), qPrintable(error));
    QVERIFY(folder.writeSettings(database));

    scanShows(folder.path(), barcode, name, price);
}

// Shows that a look-up does not let the event loop run. The keys of a second scan, "22" and
// Return, and a zero timer are queued first; then Return for the first barcode is delivered
// directly. If the look-up handled events midway, the timer would fire and the digits would land
// in the first scan's box.
void WindowLookupTest::keysTypedDuringLookupComeAfter() {
    QLocale::setDefault(turkish);
    TempProgramFolder folder;
    QVERIFY2(folder.install(csvFor(QStringLiteral("currency")), {password, true, QStringLiteral("currency")}),
             qPrintable(folder.errorString()));
    WindowUnderTest w(folder.path());
    QVERIFY(w.show());
    auto* box = w.control<QLineEdit>("zolvekbarkodu");
    auto* name = w.control<QLabel>("zolvekurunadi");
    QTest::keyClicks(box, QStringLiteral("8690000000017"));

    // The next scan and a timer tick fall due while the first look-up is still reading.
    sendKey(box, Qt::Key_2, QStringLiteral("2"));
    sendKey(box, Qt::Key_2, QStringLiteral("2"));
    sendKey(box, Qt::Key_Return);
    QString nameWhenTicked;
    bool ticked = false;
    // A zero timer fires on the next pass of the event loop, so the flag tells whether such a pass
    // took place during the look-up.
    QTimer::singleShot(0, this, [&] {
        ticked = true;
        nameWhenTicked = name->text();
    });
    QTest::keyClick(box, Qt::Key_Return);

    // The look-up ran to its end with nothing handled in between.
    QVERIFY(!ticked);
    // The first product is on the label and the box is empty, because the queued digits have not
    // been delivered yet.
    QCOMPARE(name->text(), QStringLiteral("Çay 1 kg"));
    QCOMPARE(box->text(), QString());

    // QTRY_COMPARE runs the event loop while it waits. The queued keys are now delivered in order:
    // "2", "2", Return, which looks up barcode 22.
    QTRY_COMPARE(name->text(), QStringLiteral("Sakız"));
    QCOMPARE(w.control<QLabel>("zolvekfiyati")->text(), QStringLiteral("0,50"));
    QVERIFY(ticked);
    checkReadyForNextScan(w);
}

// Both databases hold barcode 22, as Sakız in the first and Limon in the second, so the name on
// the label tells which file and password the scan used.
void WindowLookupTest::settingsReadAtEveryScan() {
    QLocale::setDefault(turkish);
    TempProgramFolder folder;
    QVERIFY2(
        folder.install(csvFor(QStringLiteral("currency")), {password, false, QStringLiteral("currency")}),
        qPrintable(folder.errorString()));
    WindowUnderTest w(folder.path());
    QVERIFY(w.show());
    auto* box = w.control<QLineEdit>("zolvekbarkodu");
    QTest::keyClicks(box, QStringLiteral("22"));
    QTest::keyClick(box, Qt::Key_Return);
    QCOMPARE(w.control<QLabel>("zolvekurunadi")->text(), QStringLiteral("Sakız"));

    // Another database and password, without a restart.
    const QString other = folder.writeDatabase(QStringLiteral("barkod;urun;satis\n22;Limon;7.5\n"),
                                               {QStringLiteral("yeni"), false, QStringLiteral("currency")},
                                               QStringLiteral("yeni.mdb"));
    QVERIFY2(!other.isEmpty(), qPrintable(folder.errorString()));
    // Path and password are both replaced before the next scan; between these two lines they do
    // not belong together, and a scan would find a database it cannot open.
    QVERIFY(folder.writeSettings(other));
    QVERIFY(folder.writePasswordSetting(QStringLiteral("yeni")));
    QTest::keyClicks(box, QStringLiteral("22"));
    QTest::keyClick(box, Qt::Key_Return);
    QCOMPARE(w.control<QLabel>("zolvekurunadi")->text(), QStringLiteral("Limon"));
    QCOMPARE(w.control<QLabel>("zolvekfiyati")->text(), QStringLiteral("7,50"));
}

// A weighed label draws exactly what a product of that name and price draws: the weight after
// the name, unit price times weight rounded to the kuruş, in the same huge type.
void WindowLookupTest::weighedLabelDrawn() {
    QLocale::setDefault(turkish);
    TempProgramFolder folder;
    // The first row is the weighed product with its price per kilo. The other two are ordinary
    // products that carry the finished name, one with the expected price and one a kuruş below it,
    // and serve as pictures to compare with.
    const QString database = folder.writeDatabase(QStringLiteral("barkod;urun;satis\n"
                                                                 "2800124;Tulum;19.90\n"
                                                                 "8690000000109;Tulum 0,350 kg;6.97\n"
                                                                 "8690000000116;Tulum 0,350 kg;6.96\n"),
                                                  {});
    QVERIFY2(!database.isEmpty(), qPrintable(folder.errorString()));
    // The mask is laid over the barcode digit by digit: 2800124003509 splits into 28, 00124 under
    // U, 00350 under A and 9 under K. The first two parts make the stored barcode 2800124, and
    // 00350 is 0,350 kg.
    QVERIFY(folder.writeSettingsText("[ayar]\r\nip=" + database.toUtf8() + "\r\n[terazi]\r\nmaske1=28UUUUUAAAAAK\r\n"));
    WindowUnderTest w(folder.path());
    QVERIFY(w.show());
    auto* box = w.control<QLineEdit>("zolvekbarkodu");
    // Relies on the previous scan having emptied the box, since the barcode is typed without
    // clearing it first.
    const auto drawnAfterScan = [&](const QString& barcode) {
        QTest::keyClicks(box, barcode);
        QTest::keyClick(box, Qt::Key_Return);
        // The labels as the window draws them; the box's cursor blinks on its own clock.
        return std::pair{w.control<QLabel>("zolvekurunadi")->grab().toImage(),
                         w.control<QLabel>("zolvekfiyati")->grab().toImage()};
    };
    const auto label = drawnAfterScan(QStringLiteral("2800124003509"));
    QCOMPARE(w.control<QLabel>("zolvekurunadi")->text(), QStringLiteral("Tulum 0,350 kg"));
    // 19.90 times 0.350 is 6.965, a tie between two kuruş, and it goes up to 6,97.
    QCOMPARE(w.control<QLabel>("zolvekfiyati")->text(), QStringLiteral("6,97"));
    checkReadyForNextScan(w);
    const auto sameProduct = drawnAfterScan(QStringLiteral("8690000000109"));
    const auto kurusLess = drawnAfterScan(QStringLiteral("8690000000116"));
    // QImage compares pixel by pixel. All the pictures come from one window of unchanged size, so
    // a difference can only come from what the labels draw.
    QVERIFY(label.first == sameProduct.first);
    QVERIFY(label.second == sameProduct.second);
    // Proves that the comparison above is able to fail: a price one kuruş lower has to give
    // another picture.
    QVERIFY2(label.second != kurusLess.second, "a kuruş less must draw other pixels");
}

// Creates a QApplication, which widgets need; a main function without a GUI would not do for this
// test.
QTEST_MAIN(WindowLookupTest)
#include "tst_windowlookup.moc"
