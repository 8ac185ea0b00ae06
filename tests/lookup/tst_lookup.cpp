// The look-up on its own, through a view that records what it is told, over real databases
// written by zolvek-mkdb: the order of its steps and the stage it reports as failed.

#include "lookup.h"
#include "sharedtestdata.h"
#include "tempprogramfolder.h"

#include <QFile>
#include <QTest>

using zolvek::lookup::LookupView;
using zolvek::lookup::runLookup;
using zolvek::lookup::Stage;
using zolvek::testsupport::DatabaseOptions;
using zolvek::testsupport::TempProgramFolder;

// Lets Stage be a column of test data. The macro specialises a Qt template, so it stands outside
// the namespaces, with the full name.
Q_DECLARE_METATYPE(zolvek::lookup::Stage)

namespace {

// Holds the box text as a real box would and logs each change and focus request in calls, in
// order. Reading the barcode is not logged, so the expected lists show only what the look-up does
// to the view.
class RecordingView : public LookupView {
public:
    explicit RecordingView(const QString& barcode) : box(barcode) {}

    QString barcodeText() const override { return box; }
    void setBarcodeText(const QString& text) override {
        calls << QStringLiteral("box=") + text;
        box = text;
    }
    void setNameCaption(const QString& text) override { calls << QStringLiteral("name=") + text; }
    void setPriceCaption(const QString& text) override { calls << QStringLiteral("price=") + text; }
    void focusBarcode() override { calls << QStringLiteral("focus"); }

    QString box;
    QStringList calls;
};

// The first name has blanks around it that must be gone when it is shown, and 1234.5 needs both a
// group and a second decimal: 1.234,50.
const QString products = QStringLiteral("barkod;urun;satis\n"
                                        "8690000000017;  Çay 1 kg  ;1234.5\n"
                                        "8690000000024;Şeker;12.75\n");

} // namespace

class LookupTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void stepsInOrder_data();
    void stepsInOrder();
    void emptyBoxDoesNothing();
    void locationAndPasswordStayWhole();
    void failingStage_data();
    void failingStage();
    void tableMissingInRealFile();
};

// Runs once before the tests. The expected prices have a decimal comma, so they must not depend on
// the locale of the machine.
void LookupTest::initTestCase() {
    QLocale::setDefault(QLocale(QLocale::Turkish, QLocale::Turkey));
}

void LookupTest::stepsInOrder_data() {
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("barcode");
    QTest::addColumn<QStringList>("calls");
    QTest::addColumn<bool>("found");

    // The same three cases for both file formats, with identical calls expected.
    for (const char* format : {"jet4", "jet3"}) {
        // The captions are cleared before they are filled, and the box is emptied and focused
        // last.
        QTest::addRow("%s, found", format)
            << format << QStringLiteral("8690000000017")
            << QStringList{"name=", "price=0,00", "name=Çay 1 kg", "price=1.234,50", "box=", "focus"} << true;
        // Here the box is emptied twice, once before the message and once at the end, and the
        // price is reset again after the message.
        QTest::addRow("%s, not found", format)
            << format << QStringLiteral("123")
            << QStringList{"name=",      "price=0,00", "box=", "name= Ürün Kayıtlı Değil",
                           "price=0,00", "box=",       "focus"}
            << false;
        // Unlike a box with no text at all, which emptyBoxDoesNothing covers, blanks do start a
        // look-up.
        QTest::addRow("%s, spaces only are looked up as the empty barcode", format)
            << format << QStringLiteral("   ")
            << QStringList{"name=",      "price=0,00", "box=", "name= Ürün Kayıtlı Değil",
                           "price=0,00", "box=",       "focus"}
            << false;
    }
}

void LookupTest::stepsInOrder() {
    QFETCH(QString, format);
    QFETCH(QString, barcode);
    QFETCH(QStringList, calls);
    QFETCH(bool, found);

    TempProgramFolder folder;
    QVERIFY2(folder.install(products, {QStringLiteral("gizli"), false, QStringLiteral("currency"), format}),
             qPrintable(folder.errorString()));
    RecordingView view(barcode);
    const auto report = runLookup(view, folder.path());
    // Compares the whole list, so an extra, missing or swapped call fails.
    QCOMPARE(view.calls, calls);
    QVERIFY(report.ran);
    QCOMPARE(report.found, found);
    // An unknown barcode is a normal outcome: found is false but no stage has failed.
    QCOMPARE(report.stage, Stage::None);
}

void LookupTest::emptyBoxDoesNothing() {
    // Nothing is installed in the folder. A look-up that went on would at least have cleared the
    // captions, as the case without a settings file shows, and so left calls behind.
    TempProgramFolder folder;
    RecordingView view{QString()};
    const auto report = runLookup(view, folder.path());
    QVERIFY(!report.ran);
    QCOMPARE(view.calls, QStringList());
}

void LookupTest::locationAndPasswordStayWhole() {
    // Characters that would end or add connection string attributes if they were not quoted.
    const QString password = QStringLiteral("a;b\"c=d'e");
    TempProgramFolder folder;
    // The file name holds a semicolon, both kinds of quote and the text of a Data Source
    // attribute, so the path is put to the same test as the password.
    const QString database = folder.writeDatabase(products, {password, false, QStringLiteral("currency")},
                                                  QStringLiteral("dükkân;Data Source=x\"y'.mdb"));
    QVERIFY2(!database.isEmpty(), qPrintable(folder.errorString()));
    // The settings must name the path writeDatabase returned, so the database is written first.
    QVERIFY(folder.writeSettings(database));
    QVERIFY(folder.writePasswordSetting(password));
    RecordingView view(QStringLiteral("8690000000024"));
    const auto report = runLookup(view, folder.path());
    QCOMPARE(report.stage, Stage::None);
    // Only the two results matter here; stepsInOrder covers the order of the calls.
    QVERIFY(view.calls.contains(QStringLiteral("name=Şeker")));
    QVERIFY(view.calls.contains(QStringLiteral("price=12,75")));
}

// setup is a keyword that failingStage turns into one change to a working folder; stage is where
// the look-up must then stop.
void LookupTest::failingStage_data() {
    QTest::addColumn<QString>("setup");
    QTest::addColumn<Stage>("stage");

    QTest::newRow("no settings file") << QStringLiteral("no-settings") << Stage::SettingsFile;
    QTest::newRow("no ip key") << QStringLiteral("no-key") << Stage::SettingsFile;
    QTest::newRow("database file missing") << QStringLiteral("missing-database") << Stage::DatabaseOpen;
    QTest::newRow("not a database") << QStringLiteral("not-a-database") << Stage::DatabaseOpen;
    QTest::newRow("wrong password") << QStringLiteral("wrong-password") << Stage::Password;
    QTest::newRow("password file readable by others") << QStringLiteral("open-key") << Stage::Password;
}

void LookupTest::failingStage() {
    QFETCH(QString, setup);
    QFETCH(Stage, stage);

    TempProgramFolder folder;
    // Starts from a complete installation, so the stage reported can be put down to the one change
    // made below.
    QVERIFY2(folder.install(products, {QStringLiteral("gizli"), true, QStringLiteral("currency")}),
             qPrintable(folder.errorString()));
    // Each branch spoils one thing. no-key leaves an ip under [baska] only, which a search that
    // ignored sections would find. not-a-database names QEL.dll, the settings file, which exists
    // but is no database. wrong-password differs from the real one in the case of its first
    // letter. open-key stores the right password but lets group and others read the file, so only
    // the permissions can cause the failure.
    if (setup == QLatin1String("no-settings"))
        QVERIFY(QFile::remove(folder.filePath(QStringLiteral("QEL.dll"))));
    else if (setup == QLatin1String("no-key"))
        QVERIFY(folder.writeSettingsText("[ayar]\r\nport=1\r\n[baska]\r\nip=" +
                                         folder.filePath(QStringLiteral("urunler.mdb")).toUtf8() + "\r\n"));
    else if (setup == QLatin1String("missing-database"))
        QVERIFY(folder.writeSettings(folder.filePath(QStringLiteral("yok.mdb"))));
    else if (setup == QLatin1String("not-a-database"))
        QVERIFY(folder.writeSettings(folder.filePath(QStringLiteral("QEL.dll"))));
    else if (setup == QLatin1String("wrong-password"))
        QVERIFY(folder.writePasswordSetting(QStringLiteral("Gizli")));
    else if (setup == QLatin1String("open-key"))
        QVERIFY(folder.writePasswordSetting(QStringLiteral("gizli"),
                                            QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                QFileDevice::ReadGroup | QFileDevice::ReadOther));

    RecordingView view(QStringLiteral("8690000000017"));
    const auto report = runLookup(view, folder.path());
    QCOMPARE(report.stage, stage);
    QVERIFY(!report.found);
    // Whatever failed, the labels keep their cleared texts and the box is ready again.
    QCOMPARE(view.calls, (QStringList{"name=", "price=0,00", "box=", "focus"}));
}

// The stage expected lies past opening the file, so this also shows that a database not written by
// zolvek-mkdb can be opened. Only the settings are written; no password is stored.
void LookupTest::tableMissingInRealFile() {
    const QString file = zolvek::testsupport::sharedTestFile(QStringLiteral("access2000-plain.mdb"));
    if (file.isEmpty())
        QSKIP(qPrintable(QStringLiteral("shared Jet test files not found in ") +
                         zolvek::testsupport::sharedTestdataFolder()));
    TempProgramFolder folder;
    QVERIFY(folder.writeSettings(file));
    RecordingView view(QStringLiteral("1"));
    const auto report = runLookup(view, folder.path());
    QCOMPARE(report.stage, Stage::TableOrColumn);
}

QTEST_GUILESS_MAIN(LookupTest)
#include "tst_lookup.moc"
