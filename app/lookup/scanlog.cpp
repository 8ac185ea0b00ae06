/*
 * Turns look-up reports and scanner events into single lines of key=value pairs and writes them to
 * stderr when ZOLVEK_SCAN_LOG is 1. runLoggedLookup wraps runLookup: it keeps the barcode, times
 * the call, has scanLogLine build the text and hands that to writeScanLogLine. Barcodes, keys,
 * device names and reasons come from outside the program, so they pass through escapedBarcode,
 * which keeps each of them inside its quotes and on the one line.
 */
#include "scanlog.h"

#include <QElapsedTimer>
#include <cstdio>

namespace zolvek::lookup {

namespace {

// journald splits longer lines into entries of their own, whose start the barcode would choose.
constexpr qsizetype maxLoggedCharacters = 128;

// These words are what a search of the log goes by, so changing one breaks such searches. A value
// outside the enum falls through to "unknown".
QString stageName(Stage stage) {
    switch (stage) {
    case Stage::None:
        return QStringLiteral("none");
    case Stage::SettingsFile:
        return QStringLiteral("settings-file");
    case Stage::DatabaseOpen:
        return QStringLiteral("database-open");
    case Stage::Password:
        return QStringLiteral("password");
    case Stage::TableOrColumn:
        return QStringLiteral("table-or-column");
    }
    return QStringLiteral("unknown");
}

// Mostly the enumerator in lower case with hyphens, but not by rule: TlsRefused gives
// "server-tls-refused" and DriverMissing "odbc-driver-missing". A new DbError needs its own case
// here, or the log shows "unknown".
QString errorName(platform::DbError error) {
    using platform::DbError;
    switch (error) {
    case DbError::None:
        return QStringLiteral("none");
    case DbError::NotOpen:
        return QStringLiteral("not-open");
    case DbError::AlreadyOpen:
        return QStringLiteral("already-open");
    case DbError::NoCurrentRow:
        return QStringLiteral("no-current-row");
    case DbError::BadConnectionString:
        return QStringLiteral("bad-connection-string");
    case DbError::FileNotFound:
        return QStringLiteral("file-not-found");
    case DbError::NotAFile:
        return QStringLiteral("not-a-file");
    case DbError::AccessDenied:
        return QStringLiteral("access-denied");
    case DbError::NotJet4:
        return QStringLiteral("not-jet4");
    case DbError::UnsupportedVersion:
        return QStringLiteral("unsupported-version");
    case DbError::Damaged:
        return QStringLiteral("damaged");
    case DbError::WrongPassword:
        return QStringLiteral("wrong-password");
    case DbError::PasswordFileRefused:
        return QStringLiteral("password-file-refused");
    case DbError::NoSuchTable:
        return QStringLiteral("no-such-table");
    case DbError::NoSuchColumn:
        return QStringLiteral("no-such-column");
    case DbError::TimedOut:
        return QStringLiteral("timed-out");
    case DbError::Io:
        return QStringLiteral("io");
    case DbError::ServerUnreachable:
        return QStringLiteral("server-unreachable");
    case DbError::TlsRefused:
        return QStringLiteral("server-tls-refused");
    case DbError::NoSuchDatabase:
        return QStringLiteral("no-such-database");
    case DbError::ServerFull:
        return QStringLiteral("server-full");
    case DbError::DriverMissing:
        return QStringLiteral("odbc-driver-missing");
    case DbError::QueryRefused:
        return QStringLiteral("query-refused");
    case DbError::QueryNotForFiles:
        return QStringLiteral("query-not-for-files");
    }
    return QStringLiteral("unknown");
}

// Printable characters as they are; everything that could end the line, move the cursor, hide
// text or close the quotes as \xHH or \u{HHHH}.
QString escapedBarcode(const QString& barcode) {
    // Working on whole code points keeps the cut at the limit from splitting a surrogate pair, and
    // an emoji counts as one character.
    const QList<uint> characters = barcode.toUcs4();
    QString escaped;
    // Room for the plain case with its two quotes; escapes make the text longer and the string
    // then grows.
    escaped.reserve(std::min<qsizetype>(characters.size(), maxLoggedCharacters) + 2);
    escaped += QLatin1Char('"');
    for (qsizetype i = 0; i < characters.size() && i < maxLoggedCharacters; ++i) {
        const char32_t c = characters[i];
        if (c == U'\\' || c == U'"')
            escaped += QLatin1Char('\\') + QChar(char16_t(c));
        else if (c >= 0x20 && c < 0x7f)
            escaped += QChar(char16_t(c));
        else if (c < 0x100 && !QChar::isPrint(c))
            escaped += QStringLiteral("\\x%1").arg(uint(c), 2, 16, QLatin1Char('0'));
        else if (!QChar::isPrint(c) || QChar::category(c) == QChar::Separator_Line ||
                 QChar::category(c) == QChar::Separator_Paragraph)
            escaped += QStringLiteral("\\u{%1}").arg(uint(c), 4, 16, QLatin1Char('0'));
        else
            escaped += QString::fromUcs4(&c, 1);
    }
    escaped += QLatin1Char('"');
    // The note stands after the closing quote, so it cannot be mistaken for part of the barcode. A
    // text of 200 characters shows its first 128 and then ...(200 characters).
    if (characters.size() > maxLoggedCharacters)
        escaped += QStringLiteral("...(%1 characters)").arg(characters.size());
    return escaped;
}

// The form looked up after the scanned barcode missed, and the barcode it was looked up by.
QString formText(const LookupReport& report) {
    // Each piece brings its own leading blank, so the scanned form can add nothing at all to the
    // line. For a weighed label without a mask in the report, mask=0 is written.
    switch (report.form) {
    case BarcodeForm::Scanned:
        return QString();
    case BarcodeForm::Ean13:
        return QStringLiteral(" form=ean-13 key=") + escapedBarcode(report.key);
    case BarcodeForm::UpcA:
        return QStringLiteral(" form=upc-a key=") + escapedBarcode(report.key);
    case BarcodeForm::Weighed:
        return QStringLiteral(" form=terazi mask=%1 key=").arg(report.weighed ? report.weighed->mask : 0) +
               escapedBarcode(report.key);
    }
    return QString();
}

bool scanLogOn() {
    // Read once, at the first call, and kept for the life of the process; a later change of the
    // variable has no effect. Only the exact text "1" turns the log on.
    static const bool on = qEnvironmentVariable("ZOLVEK_SCAN_LOG") == QLatin1String("1");
    return on;
}

} // namespace

QString scanLogLine(const QString& barcode, const LookupReport& report, qint64 milliseconds) {
    QString line = QStringLiteral("scan barcode=") + escapedBarcode(barcode);
    // A failure outranks a hit: when the row was found but its satis column could not be read,
    // found is true and the line still says result=failed. A good scan reads: scan barcode="12345"
    // result=found ms=14.
    if (report.stage != Stage::None) {
        line += QStringLiteral(" result=failed stage=") + stageName(report.stage);
        // Left out when there is no reason to give, as for an empty database location, which is
        // logged with stage=settings-file alone.
        if (report.error != platform::DbError::None)
            line += QStringLiteral(" error=") + errorName(report.error);
    } else {
        line += report.found ? QStringLiteral(" result=found") : QStringLiteral(" result=not-found");
    }
    line += formText(report);
    return line + QStringLiteral(" ms=") + QString::number(milliseconds);
}

// Device and reason are quoted and escaped, but event goes in as it is, so callers must pass a
// plain word without blanks or line breaks.
QString scannerLogLine(const QString& device, const QString& event, const QString& reason) {
    QString line = QStringLiteral("scanner device=") + escapedBarcode(device) + QStringLiteral(" event=") + event;
    if (!reason.isEmpty())
        line += QStringLiteral(" reason=") + escapedBarcode(reason);
    return line;
}

void writeScanLogLine(const QString& line) {
    // Tested here as well, so that callers with a line at hand need not ask first whether the log
    // is on.
    if (!scanLogOn())
        return;
    // One write for the whole line, so that lines never interleave.
    const QByteArray bytes = line.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
    // Pushes the line out at once, even where stderr has been given a buffer.
    std::fflush(stderr);
}

LookupReport runLoggedLookup(LookupView& view, const QString& programFolder) {
    // With the log off the look-up runs without the copy of the barcode or the timer.
    if (!scanLogOn())
        return runLookup(view, programFolder);
    // The look-up clears the box: the barcode as scanned is taken first.
    const QString barcode = view.barcodeText();
    QElapsedTimer timer;
    timer.start();
    // The time covers the whole look-up, from reading the settings to setting the labels, not the
    // query alone.
    const LookupReport report = runLookup(view, programFolder);
    const qint64 milliseconds = timer.elapsed();
    // An empty box ran nothing and leaves no line. The barcode is logged as the box held it,
    // blanks included, although the look-up trims it.
    if (report.ran)
        writeScanLogLine(scanLogLine(barcode, report, milliseconds));
    return report;
}

} // namespace zolvek::lookup
