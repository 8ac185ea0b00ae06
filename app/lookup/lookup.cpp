/*
 * Carries one scan from the barcode box to the labels: settings, password, connection, query,
 * captions, then an empty box with the focus back in it. A step that fails does not end the run;
 * it goes into the report and the later steps still follow. Since a first failure usually causes
 * others, the report keeps the first alone, so the order of the steps decides which cause is
 * named.
 */
#include "lookup.h"

#include "ayarlarkayit.h"
#include "priceformat.h"
#include "programfolder.h"
#include "shopquerysetting.h"

#include <QLocale>

namespace zolvek::lookup {

namespace {

// Leading and trailing spaces only, as the barcode and the name have always been trimmed.
QString trimSpaces(const QString& text) {
    // Tabs and other white space stay, unlike with QString::trimmed. For a text of blanks alone
    // begin reaches end, the second loop does not start and the result is empty.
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

// The first call wins. With an empty location the report stays at SettingsFile even when the open
// and the query fail after it.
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

// These four errors speak of the table, the columns or the query text. Any other, such as Damaged
// or TimedOut, counts as trouble with the database itself.
Stage stageOfQueryFailure(platform::DbError error) {
    return error == platform::DbError::NoSuchTable || error == platform::DbError::NoSuchColumn ||
                   error == platform::DbError::QueryRefused || error == platform::DbError::QueryNotForFiles
               ? Stage::TableOrColumn
               : Stage::DatabaseOpen;
}

} // namespace

LookupReport runLookup(LookupView& view, const QString& programFolder) {
    LookupReport report;
    if (view.barcodeText().isEmpty())
        return report;
    report.ran = true;

    // Reset before anything can fail, so that a failed scan never leaves the last product's name
    // and price on show. Later steps rely on it: a null name or an unreadable price simply keeps
    // these texts.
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
    // A missing key file is an accepted case and the open goes ahead; any state but these two
    // keeps the connection closed.
    const bool passwordUsable = password.state == platform::PasswordSetting::State::Ok ||
                                password.state == platform::PasswordSetting::State::Missing;

    platform::Connection connection;
    // Both values come from files and are quoted, because a bare semicolon in one would end it and
    // start another key.
    connection.setConnectionString(
        QStringLiteral("Provider = Microsoft.jet.oledb.4.0; Data Source = ") +
        platform::quoteConnectionValue(location) +
        QStringLiteral(";Persist Security Info=False;Jet OLEDB:Database Password=") +
        platform::quoteConnectionValue(password.password));
    connection.setProperty(QStringLiteral("Jet OLEDB:Database Password"), password.password);

    if (!passwordUsable)
        recordFailure(report, Stage::Password, platform::DbError::PasswordFileRefused);
    else if (!connection.open())
        recordFailure(report, stageOfOpenFailure(connection), connection.lastError());

    const QString barcode = trimSpaces(view.barcodeText());
    platform::Recordset products;
    if (!shopQuery) {
        recordFailure(report, Stage::TableOrColumn, platform::DbError::QueryRefused);
    } else if (!products.open({QStringLiteral("urunler"), QStringLiteral("barkod"), barcode, *shopQuery},
                              connection)) {
        // Must run before recordFailure, which sets the stage. Page and detail are taken only when
        // the query is the first failure, so they belong to the same error as the stage.
        if (report.stage == Stage::None) {
            report.page = products.errorPage();
            report.detail = products.errorDetail();
        }
        recordFailure(report, stageOfQueryFailure(products.lastError()), products.lastError());
    }

    // A failing end-of-data test leads into the found branch, whose reads then fail.
    const std::optional<bool> atEnd = products.eof();
    if (!atEnd.value_or(false)) {
        // An empty atEnd is a failed test, not a hit, so found stays false. Only a definite end of
        // data reaches the not-found text below.
        report.found = atEnd.has_value();
        // A field that cannot be read is a failure; a field that reads as null is not, and leaves
        // the caption blank.
        if (const auto urun = products.field(QStringLiteral("urun"))) {
            if (const auto name = nameText(*urun))
                view.setNameCaption(*name);
        } else {
            recordFailure(report, Stage::TableOrColumn, products.lastError());
        }
        if (const auto satis = products.field(QStringLiteral("satis"))) {
            if (const auto price = formatPrice(*satis, QLocale()))
                view.setPriceCaption(*price);
        } else {
            recordFailure(report, Stage::TableOrColumn, products.lastError());
        }
        products.close();
    } else {
        products.close();
        // Cleared ahead of the captions, because the box runs its change handler at once and the
        // texts set after it are the ones that stay.
        view.setBarcodeText(QString());
        view.setNameCaption(QString::fromUtf16(notFoundName));
        view.setPriceCaption(QString::fromUtf16(zeroPrice));
    }

    connection.close();
    // After a miss the box is already empty. After a hit this is the first clearing, so the change
    // handler runs with the product's captions in place and must leave them alone.
    view.setBarcodeText(QString());
    view.focusBarcode();
    return report;
}

} // namespace zolvek::lookup
