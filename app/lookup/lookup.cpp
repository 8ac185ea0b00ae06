#include "lookup.h"

#include "ayarlarkayit.h"
#include "priceformat.h"
#include "programfolder.h"
#include "windowspath.h"
#include "shopquerysetting.h"

#include <QLocale>

namespace zolvek::lookup {

namespace {

// Leading and trailing spaces only, as the barcode and the name have always been trimmed.
QString trimSpaces(const QString& text) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text[begin] == QLatin1Char(' '))
        ++begin;
    while (end > begin && text[end - 1] == QLatin1Char(' '))
        --end;
    return text.mid(begin, end - begin);
}

std::optional<QString> nameText(const platform::FieldValue& urun) {
    switch (urun.kind) {
    case platform::FieldValue::Kind::Null:
        return std::nullopt;
    case platform::FieldValue::Kind::Text:
        return trimSpaces(urun.text);
    case platform::FieldValue::Kind::Double:
        return QString::number(urun.number, 'g', QLocale::FloatingPointShortest);
    case platform::FieldValue::Kind::Exact:
        return urun.exact;
    }
    return std::nullopt;
}

void recordFailure(LookupReport& report, Stage stage, platform::DbError error) {
    if (report.stage != Stage::None)
        return;
    report.stage = stage;
    report.error = error;
}

// The stage from the reader's own answer: the database path is touched only by the bounded
// open, never again on this thread (a share that hangs would freeze the window).
Stage stageOfOpenFailure(const platform::Connection& connection) {
    if (connection.passwordRefused())
        return Stage::Password;
    switch (connection.lastError()) {
    case platform::DbError::WrongPassword:
    case platform::DbError::PasswordFileRefused:
        return Stage::Password;
    default:
        return Stage::DatabaseOpen;
    }
}

// A kept server connection that was closed is made afresh inside the query: a refused password
// then shows here, and belongs to the password stage as it does at open.
Stage stageOfQueryFailure(platform::DbError error) {
    switch (error) {
    case platform::DbError::NoSuchTable:
    case platform::DbError::NoSuchColumn:
    case platform::DbError::QueryRefused:
    case platform::DbError::QueryNotForFiles:
        return Stage::TableOrColumn;
    case platform::DbError::WrongPassword:
        return Stage::Password;
    default:
        return Stage::DatabaseOpen;
    }
}

// The open's failure with its stage. The connection reports a wrong password as a missing file,
// as callers of open() expect; the report names it. A Windows path that opens nothing is a
// settings-file problem, as zolvek-check says.
void recordOpenFailure(LookupReport& report, const platform::Connection& connection, const QString& location) {
    const platform::DbError error =
        connection.passwordRefused() ? platform::DbError::WrongPassword : connection.lastError();
    if (error == platform::DbError::FileNotFound && looksLikeWindowsPath(location))
        recordFailure(report, Stage::SettingsFile, error);
    else
        recordFailure(report, stageOfOpenFailure(connection), error);
}

// Opens products on the first row whose barcode is key; the end-of-data test as it then stands.
std::optional<bool> findProduct(platform::Recordset& products, platform::Connection& connection,
                                const QString& key, const QString& shopQuery, LookupReport& report) {
    if (products.isOpen())
        products.close();
    ++report.lookups;
    if (!products.open({QStringLiteral("urunler"), QStringLiteral("barkod"), key, shopQuery}, connection)) {
        if (report.stage == Stage::None) {
            report.page = products.errorPage();
            report.detail = products.errorDetail();
        }
        recordFailure(report, stageOfQueryFailure(products.lastError()), products.lastError());
    }
    return products.eof();
}

bool upcEanFormsOn(const QString& settingsFile) {
    return ayarlarkayit::ReadSetting(QStringLiteral("ayar"), QStringLiteral("upcean"), settingsFile) !=
           QLatin1String("0");
}

// After a clean miss of the barcode as scanned: its other UPC/EAN length, then a weighed label's
// product number, each looked up once.
std::optional<bool> findOtherForms(platform::Recordset& products, platform::Connection& connection,
                                   const QString& barcode, const QString& shopQuery, const QString& settingsFile,
                                   LookupReport& report) {
    std::optional<bool> atEnd = true;
    if (const auto other = otherUpcEanForm(barcode); other && upcEanFormsOn(settingsFile)) {
        report.form = other->form;
        report.key = other->key;
        atEnd = findProduct(products, connection, other->key, shopQuery, report);
    }
    if (atEnd != true || report.stage != Stage::None)
        return atEnd;
    if (auto label = findWeighedLabel(barcode, settingsFile)) {
        report.form = BarcodeForm::Weighed;
        report.key = label->key;
        report.weighed = std::move(label);
        atEnd = findProduct(products, connection, report.key, shopQuery, report);
    }
    return atEnd;
}

// The name as shown: a weighed label's weight follows the product's name.
QString shownName(const QString& name, const LookupReport& report) {
    if (!report.weighed || !report.weighed->grams)
        return name;
    const QString weight = weightText(*report.weighed->grams, QLocale());
    return name.isEmpty() ? weight : name + QLatin1Char(' ') + weight;
}

// The price as shown: a weighed label's own price, the unit price times its weight, or the
// product's price.
std::optional<QString> shownPrice(const platform::FieldValue& satis, LookupReport& report) {
    if (report.weighed && report.weighed->kurus)
        return formatKurus(*report.weighed->kurus, QLocale());
    if (report.weighed && report.weighed->grams) {
        report.weighedPrice = weighedPrice(satis, *report.weighed->grams, QLocale());
        if (!report.weighedPrice)
            return std::nullopt;
        return report.weighedPrice->shown;
    }
    return formatPrice(satis, QLocale());
}

} // namespace

LookupReport runLookup(LookupView& view, const QString& programFolder) {
    LookupReport report;
    if (view.barcodeText().isEmpty())
        return report;
    report.ran = true;

    view.setNameCaption(QString());
    view.setPriceCaption(QString::fromUtf16(zeroPrice));

    const QString settingsFile = programPath(programFolder, QStringLiteral("\\QEL.dll"));
    const QString location = ayarlarkayit::ReadSetting(QStringLiteral("ayar"), QStringLiteral("ip"), settingsFile);
    const std::optional<QString> shopQuery = readShopQuery(settingsFile);
    if (location.isEmpty())
        recordFailure(report, Stage::SettingsFile, platform::DbError::None);

    // Read afresh for every scan, like the location; a refused or unreadable key opens nothing.
    const platform::PasswordSetting password =
        platform::readPasswordSetting(programPath(programFolder, QStringLiteral("\\QEL.key")));
    const bool passwordUsable = password.state == platform::PasswordSetting::State::Ok ||
                                password.state == platform::PasswordSetting::State::Missing;

    platform::Connection connection;
    connection.setConnectionString(
        QStringLiteral("Provider = Microsoft.jet.oledb.4.0; Data Source = ") +
        platform::quoteConnectionValue(location) +
        QStringLiteral(";Persist Security Info=False;Jet OLEDB:Database Password=") +
        platform::quoteConnectionValue(password.password));
    connection.setProperty(QStringLiteral("Jet OLEDB:Database Password"), password.password);

    if (!passwordUsable)
        recordFailure(report, Stage::Password, platform::DbError::PasswordFileRefused);
    else if (!connection.open())
        recordOpenFailure(report, connection, location);

    const QString barcode = trimSpaces(view.barcodeText());
    platform::Recordset products;
    std::optional<bool> atEnd;
    if (!shopQuery) {
        recordFailure(report, Stage::TableOrColumn, platform::DbError::QueryRefused);
    } else {
        atEnd = findProduct(products, connection, barcode, *shopQuery, report);
        if (atEnd == true && report.stage == Stage::None)
            atEnd = findOtherForms(products, connection, barcode, *shopQuery, settingsFile, report);
    }

    // A failing end-of-data test leads into the found branch, whose reads then fail.
    if (!atEnd.value_or(false)) {
        report.found = atEnd.has_value();
        if (const auto urun = products.field(QStringLiteral("urun"))) {
            const std::optional<QString> name = nameText(*urun);
            if (name || report.weighed)
                view.setNameCaption(shownName(name.value_or(QString()), report));
        } else {
            recordFailure(report, Stage::TableOrColumn, products.lastError());
        }
        if (const auto satis = products.field(QStringLiteral("satis"))) {
            if (const auto price = shownPrice(*satis, report))
                view.setPriceCaption(*price);
        } else {
            recordFailure(report, Stage::TableOrColumn, products.lastError());
        }
        products.close();
    } else {
        products.close();
        view.setBarcodeText(QString());
        view.setNameCaption(QString::fromUtf16(notFoundName));
        view.setPriceCaption(QString::fromUtf16(zeroPrice));
    }

    connection.close();
    view.setBarcodeText(QString());
    view.focusBarcode();
    return report;
}

} // namespace zolvek::lookup
