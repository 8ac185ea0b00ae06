// The look-up on its own, through a view that records what it is told, over real databases
// written by zolvek-mkdb: the order of its steps and the stage it reports as failed.

#include "lookup.h"
#include "sharedtestdata.h"
#include "tempprogramfolder.h"

#include <QFile>
#include <QRegularExpression>
#include <QTest>

using zolvek::lookup::BarcodeForm;
using zolvek::lookup::LookupView;
using zolvek::lookup::runLookup;
using zolvek::lookup::Stage;
using zolvek::testsupport::DatabaseOptions;
using zolvek::testsupport::TempProgramFolder;

// Runs runLookup against a temporary program folder and compares both what it told the view and
// the report it returned. The usual path is: build the folder, spoil or vary one thing in it, put
// a barcode in a RecordingView, run, then compare the calls and the report's stage, found, form
// and lookups. The view stores its calls as plain text, so an expected sequence is just a string
// list. The two enums are declared as metatypes because they travel through test data columns,
// which store values as QVariant-like data.
Q_DECLARE_METATYPE(zolvek::lookup::Stage)
Q_DECLARE_METATYPE(zolvek::lookup::BarcodeForm)

namespace {

// The three setters and the focus call append to one shared list, so the order between the two
// labels, the box and the focus can be compared and not just their last values. Reading the box is
// not recorded.
class RecordingView : public LookupView {
public:
    // Fills the box directly, so the starting barcode does not show up among the calls.
    explicit RecordingView(const QString& barcode) : box(barcode) {}

    QString barcodeText() const override { return box; }
    void setBarcodeText(const QString& text) override {
        calls << QStringLiteral("box=") + text;
        // The box really changes, so a later barcodeText() returns what the look-up wrote, as a
        // real input field would.
        box = text;
    }
    void setNameCaption(const QString& text) override { calls << QStringLiteral("name=") + text; }
    void setPriceCaption(const QString& text) override { calls << QStringLiteral("price=") + text; }
    void focusBarcode() override { calls << QStringLiteral("focus"); }

    QString box;
    QStringList calls;
};

// The first name has spaces around it in the table, while the expected caption is "Çay 1 kg"
// without them. Its price 1234.5 must appear as 1.234,50, which covers both the thousands
// separator and the padded second decimal.
const QString products = QStringLiteral("barkod;urun;satis\n"
                                        "8690000000017;  Çay 1 kg  ;1234.5\n"
                                        "8690000000024;Şeker;12.75\n");

// Weighed-label product numbers beside their labels, and UPC-A / EAN-13 codes in one length.
const QString formProducts = QStringLiteral("barkod;urun;satis\n"
                                            "2800123;Beyaz Peynir;12.50\n"
                                            "2800124;Tulum;19.90\n"
                                            "00456;Kaşar;250\n"
                                            "2900456;Önekli Kaşar;99\n"
                                            "2800123010003;Etiketli Peynir;7\n"
                                            "0036000291452;Kola;10\n"
                                            "012345678905;Gazoz;8\n"
                                            "096385074;Sekiz Sıfırlı;1\n"
                                            "0000096385074;Sekiz Dolgulu;1\n");

// Builds the settings text for otherForms. A variant matching no branch, such as "none", gets just
// the database path. The order of the pieces matters: upcean belongs to [ayar], so it has to be
// added before the [terazi] heading starts a new section.
QByteArray formSettings(const QString& database, const QString& variant) {
    QByteArray text = "[ayar]\r\nip=" + database.toUtf8() + "\r\n";
    if (variant == QLatin1String("upcean-off"))
        text += "upcean=0\r\n";
    // "upcean-off" gets the masks as well, so one variant can show that turning off the UPC/EAN
    // forms leaves weighed labels working.
    if (variant == QLatin1String("masks") || variant == QLatin1String("upcean-off"))
        text += "[terazi]\r\nmaske1=28UUUUUAAAAAK\r\nmaske2=29uuuuuFFFFFK\r\nanahtar2=kod\r\n";
    // The first mask has K before its last place. The second has the same pattern as in "masks"
    // but the value barkod for anahtar2 where that variant has kod. The label 2800123004828, which
    // "masks" resolves, must find nothing here.
    if (variant == QLatin1String("bad-mask"))
        text += "[terazi]\r\nmaske1=28UUUUUAAAAKA\r\nmaske2=28UUUUUAAAAAK\r\nanahtar2=barkod\r\n";
    return text;
}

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
    void otherForms_data();
    void otherForms();
};

// Qt Test calls this once before the first test function, so the Turkish default locale is in
// place for the cases that follow.
void LookupTest::initTestCase() {
    QLocale::setDefault(QLocale(QLocale::Turkish, QLocale::Turkey));
}

// Both outcomes begin by clearing the name and zeroing the price. A miss empties the box before
// its message is shown, zeroes the price again, and then empties the box a second time before the
// focus returns; the doubled calls are part of the expected sequence. Both database formats must
// give identical calls.
void LookupTest::stepsInOrder_data() {
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("barcode");
    QTest::addColumn<QStringList>("calls");
    QTest::addColumn<bool>("found");

    for (const char* format : {"jet4", "jet3"}) {
        QTest::addRow("%s, found", format)
            << format << QStringLiteral("8690000000017")
            << QStringList{"name=", "price=0,00", "name=Çay 1 kg", "price=1.234,50", "box=", "focus"} << true;
        QTest::addRow("%s, not found", format)
            << format << QStringLiteral("123")
            << QStringList{"name=",      "price=0,00", "box=", "name= Ürün Kayıtlı Değil",
                           "price=0,00", "box=",       "focus"}
            << false;
        // Three spaces are not an empty box: the look-up runs and reports a miss, whereas
        // emptyBoxDoesNothing expects no run at all.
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
    QCOMPARE(view.calls, calls);
    QVERIFY(report.ran);
    QCOMPARE(report.found, found);
    // A barcode that is not in the table is an ordinary result, so the stage stays None for the
    // missing rows too; found alone tells the two apart.
    QCOMPARE(report.stage, Stage::None);
}

void LookupTest::emptyBoxDoesNothing() {
    TempProgramFolder folder;
    // Braces are needed here: with parentheses, view(QString()) would declare a function instead
    // of an object. The folder gets no settings or database, so the expected result also shows
    // that an empty box ends the look-up before those are needed.
    RecordingView view{QString()};
    const auto report = runLookup(view, folder.path());
    QVERIFY(!report.ran);
    QCOMPARE(view.calls, QStringList());
}

void LookupTest::locationAndPasswordStayWhole() {
    // Characters that would end or add connection string attributes if they were not quoted.
    const QString password = QStringLiteral("a;b\"c=d'e");
    TempProgramFolder folder;
    // The file name carries a semicolon, an equals sign and both kinds of quote, as the password
    // does. Since the database is written under this special name, the settings and the password
    // are then written separately, in place of the single install() call used elsewhere.
    const QString database = folder.writeDatabase(products, {password, false, QStringLiteral("currency")},
                                                  QStringLiteral("dükkân;Data Source=x\"y'.mdb"));
    QVERIFY2(!database.isEmpty(), qPrintable(folder.errorString()));
    QVERIFY(folder.writeSettings(database));
    QVERIFY(folder.writePasswordSetting(password));
    RecordingView view(QStringLiteral("8690000000024"));
    const auto report = runLookup(view, folder.path());
    QCOMPARE(report.stage, Stage::None);
    // Checking that the two captions occur is enough here; the full order of calls is compared in
    // stepsInOrder.
    QVERIFY(view.calls.contains(QStringLiteral("name=Şeker")));
    QVERIFY(view.calls.contains(QStringLiteral("price=12,75")));
}

// A settings file without a usable ip key must end at the same stage as no settings file at all,
// and a password file with too wide permissions at the same stage as a wrong password.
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
    // A complete folder is installed first and then one thing is broken, so the reported stage can
    // be traced to that change. A setup name matching no branch would leave the folder whole, and
    // the stage comparison below would then fail.
    QVERIFY2(folder.install(products, {QStringLiteral("gizli"), true, QStringLiteral("currency")}),
             qPrintable(folder.errorString()));
    // The "no-key" text does hold an ip key with the right path, but under [baska], so it also
    // checks that the section counts. "not-a-database" points ip at QEL.dll, a file that exists,
    // which separates it from the missing one. The wrong password differs from the right one just
    // in the case of its first letter.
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

void LookupTest::tableMissingInRealFile() {
    const QString file = zolvek::testsupport::sharedTestFile(QStringLiteral("access2000-plain.mdb"));
    if (file.isEmpty())
        QSKIP(qPrintable(QStringLiteral("shared Jet test files not found in ") +
                         zolvek::testsupport::sharedTestdataFolder()));
    TempProgramFolder folder;
    // No password setting is written for this folder. The look-up has to get past the settings,
    // the opening and the password and stop at the table or its columns.
    QVERIFY(folder.writeSettings(file));
    RecordingView view(QStringLiteral("1"));
    const auto report = runLookup(view, folder.path());
    QCOMPARE(report.stage, Stage::TableOrColumn);
}

void LookupTest::otherForms_data() {
    QTest::addColumn<QString>("settings");
    QTest::addColumn<QString>("priceType");
    QTest::addColumn<QString>("barcode");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("price");
    QTest::addColumn<BarcodeForm>("form");
    // Counts the searches made in the table: 1 when the scanned text alone was tried, 2 when
    // another form was tried after it missed.
    QTest::addColumn<int>("lookups");

    const QString notFound = QStringLiteral(" Ürün Kayıtlı Değil");
    // Under 28UUUUUAAAAAK the label splits into 28, 00123, 00482 and check digit 8. The key is
    // 2800123, prefix included, and 482 grams at 12,50 a kilogram is 6,025, shown as 6,03.
    QTest::newRow("28 label through its product number")
        << "masks" << "currency" << "2800123004828" << "Beyaz Peynir 0,482 kg" << "6,03" << BarcodeForm::Weighed << 2;
    // 19,90 a kilogram times 0,350 kg is 6,965 exactly, 6,964999... in binary doubles.
    for (const char* priceType : {"currency", "double"})
        QTest::addRow("28 label, %s unit price, halfway rounded away from zero", priceType)
            << "masks" << priceType << "2800124003509" << "Tulum 0,350 kg" << "6,97" << BarcodeForm::Weighed << 2;
    // 99,999 kg at 12,50 is 1249,9875, which rounds to 1.249,99. The one-gram row below is the
    // other end: 0,0125 becomes 0,01.
    QTest::newRow("28 label, heaviest weight")
        << "masks" << "currency" << "2800123999995" << "Beyaz Peynir 99,999 kg" << "1.249,99" << BarcodeForm::Weighed
        << 2;
    QTest::newRow("28 label, one gram")
        << "masks" << "currency" << "2800123000011" << "Beyaz Peynir 0,001 kg" << "0,01" << BarcodeForm::Weighed << 2;
    // The second mask carries a price: 29, 00456, 01234 and check digit 4 give 12,34, which
    // replaces the 250 stored in the table. With anahtar2=kod the key is 00456; had the prefix
    // been kept, 2900456 would find "Önekli Kaşar" instead.
    QTest::newRow("price-embedded mask, product number alone as key")
        << "masks" << "currency" << "2900456012344" << "Kaşar" << "12,34" << BarcodeForm::Weighed << 2;
    // The correct last digit is 8: the first twelve digits, weighted 1 and 3 in turn, sum to 62,
    // and 70 is the next multiple of ten. With 9 the mask does not apply and one search is made.
    QTest::newRow("weighed label, wrong check digit: no second look-up")
        << "masks" << "currency" << "2800123004829" << notFound << "0,00" << BarcodeForm::Scanned << 1;
    // Read as a label this would be 1,000 kg of product 2800123 with a valid check digit. Since
    // the full code is itself in the table, the first search settles it and no weight is added to
    // the name.
    QTest::newRow("barcode in the table that matches a mask: the table wins")
        << "masks" << "currency" << "2800123010003" << "Etiketli Peynir" << "7,00" << BarcodeForm::Scanned << 1;
    // The form stays Weighed although nothing was found, because it names the last form tried,
    // here the key 2800999.
    QTest::newRow("weighed label, product number not in the table")
        << "masks" << "currency" << "2800999002508" << notFound << "0,00" << BarcodeForm::Weighed << 2;
    QTest::newRow("weighed label, no masks set")
        << "none" << "currency" << "2800123004828" << notFound << "0,00" << BarcodeForm::Scanned << 1;
    QTest::newRow("masks that cannot be used are passed over")
        << "bad-mask" << "currency" << "2800123004828" << notFound << "0,00" << BarcodeForm::Scanned << 1;
    // A zero is put in front of the 12 digits, giving 0036000291452, which is in the table. The
    // next row goes the other way and drops the leading zero of 0012345678905.
    QTest::newRow("UPC-A found as EAN-13")
        << "none" << "currency" << "036000291452" << "Kola" << "10,00" << BarcodeForm::Ean13 << 2;
    QTest::newRow("EAN-13 found as UPC-A")
        << "none" << "currency" << "0012345678905" << "Gazoz" << "8,00" << BarcodeForm::UpcA << 2;
    QTest::newRow("UPC-A found as scanned")
        << "none" << "currency" << "012345678905" << "Gazoz" << "8,00" << BarcodeForm::Scanned << 1;
    QTest::newRow("UPC-A with a wrong check digit")
        << "none" << "currency" << "036000291453" << notFound << "0,00" << BarcodeForm::Scanned << 1;
    // The table holds this number padded to 9 and to 13 digits. Neither may be found from the
    // 8-digit code, so zeros must not be added freely.
    QTest::newRow("EAN-8 untouched")
        << "none" << "currency" << "96385074" << notFound << "0,00" << BarcodeForm::Scanned << 1;
    QTest::newRow("UPC/EAN forms turned off")
        << "upcean-off" << "currency" << "036000291452" << notFound << "0,00" << BarcodeForm::Scanned << 1;
    QTest::newRow("UPC/EAN forms off, masks still read")
        << "upcean-off" << "currency" << "2800123004828" << "Beyaz Peynir 0,482 kg" << "6,03" << BarcodeForm::Weighed
        << 2;
}

void LookupTest::otherForms() {
    QFETCH(QString, settings);
    QFETCH(QString, priceType);
    QFETCH(QString, barcode);
    QFETCH(QString, name);
    QFETCH(QString, price);
    QFETCH(BarcodeForm, form);
    QFETCH(int, lookups);

    TempProgramFolder folder;
    const QString database = folder.writeDatabase(
        formProducts, {QString(), false, priceType, QStringLiteral("jet4"), {QStringLiteral("--decimal"), QStringLiteral("dot")}});
    QVERIFY2(!database.isEmpty(), qPrintable(folder.errorString()));
    QVERIFY(folder.writeSettingsText(formSettings(database, settings)));
    RecordingView view(barcode);
    const auto report = runLookup(view, folder.path());
    QCOMPARE(report.stage, Stage::None);
    QCOMPARE(report.found, name != QStringLiteral(" Ürün Kayıtlı Değil"));
    // The first name and price calls are the clearing ones, so the last of each kind is what stays
    // on the labels.
    const QStringList names = view.calls.filter(QRegularExpression(QStringLiteral("^name=")));
    const QStringList prices = view.calls.filter(QRegularExpression(QStringLiteral("^price=")));
    QCOMPARE(names.last(), QStringLiteral("name=") + name);
    QCOMPARE(prices.last(), QStringLiteral("price=") + price);
    QCOMPARE(report.form, form);
    QCOMPARE(report.lookups, lookups);
    // However many searches were made, the run must end with an emptied box and then the focus.
    QCOMPARE(view.calls.mid(view.calls.size() - 2), (QStringList{"box=", "focus"}));
}

QTEST_GUILESS_MAIN(LookupTest)
#include "tst_lookup.moc"
