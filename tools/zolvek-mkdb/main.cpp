// zolvek-mkdb: writes the product databases that the tests and demonstrations use.

#include "csv_reader.h"
#include "mkdb_options.h"
#include "product_table.h"
#include "writer.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QStringDecoder>
#include <QTextStream>
#include <optional>

namespace {

const QString kHeader = QStringLiteral("barkod;urun;satis");

// Days since 1899-12-30, local time, as Access stamps a new database.
double creationDateNow() {
    const QDateTime now = QDateTime::currentDateTime();
    const auto days = QDate(1899, 12, 30).daysTo(now.date());
    return double(days) + double(now.time().msecsSinceStartOfDay()) / 86'400'000.0;
}

QString fromWriter(const jet::WriteError& error) {
    return QString::fromStdString(error.message);
}

std::optional<QString> addCsvRows(jet::DatabaseWriter& writer, std::size_t table,
                                  const MkdbOptions& options) {
    QFile file(options.input);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("cannot read %1: %2").arg(options.input, file.errorString());
    const QByteArray bytes = file.readAll();
    QStringDecoder decoder(QStringConverter::Utf8);
    const QString text = decoder(bytes);
    if (decoder.hasError())
        return QStringLiteral("%1 is not UTF-8 text").arg(options.input);

    const CsvParse csv = parseCsv(text);
    if (!csv.error.isEmpty())
        return QStringLiteral("%1: %2").arg(options.input, csv.error);
    if (csv.records.isEmpty())
        return QStringLiteral("%1: empty, the header line %2 is missing").arg(options.input, kHeader);
    QStringList header;
    for (const auto& field : csv.records.front().fields)
        header << field.text;
    if (header.join(u';') != kHeader)
        return QStringLiteral("%1: the first line must be %2").arg(options.input, kHeader);

    for (qsizetype i = 1; i < csv.records.size(); ++i) {
        const auto& record = csv.records[i];
        const auto where = QStringLiteral("%1: line %2: ").arg(options.input).arg(record.line);
        auto row = productRow(options.format, record);
        if (auto* error = std::get_if<QString>(&row))
            return where + *error;
        if (auto error = writer.addRow(table, std::get<jet::WriteRow>(row)))
            return where + fromWriter(*error);
    }
    return std::nullopt;
}

std::optional<QString> addGeneratedRows(jet::DatabaseWriter& writer, std::size_t table,
                                        const MkdbOptions& options) {
    for (std::uint64_t i = 1; i <= *options.generate; ++i) {
        if (auto error = writer.addRow(table, generatedProductRow(options.format, i)))
            return QStringLiteral("row %1: %2").arg(i).arg(fromWriter(*error));
    }
    return std::nullopt;
}

std::optional<QString> run(const MkdbOptions& options) {
    // Renaming over the CSV would lose it.
    const QFileInfo input(options.input);
    if (!options.generate && input.exists() &&
        input.canonicalFilePath() == QFileInfo(options.output).canonicalFilePath())
        return QStringLiteral("the output file %1 is the input file").arg(options.output);

    jet::WriterOptions writerOptions;
    writerOptions.format = options.version;
    writerOptions.codePage = options.codePage;
    writerOptions.password = options.password.toStdU16String();
    writerOptions.creationDate = creationDateNow();
    writerOptions.compressText = options.compressText;
    while (options.encode && writerOptions.databaseKey == 0)
        writerOptions.databaseKey = QRandomGenerator::system()->generate();

    auto created = jet::DatabaseWriter::create(writerOptions);
    if (auto* error = std::get_if<jet::WriteError>(&created))
        return fromWriter(*error);
    auto& writer = std::get<jet::DatabaseWriter>(created);
    const auto table = writer.addTable(productTable(options.format));
    if (auto* error = std::get_if<jet::WriteError>(&table))
        return fromWriter(*error);

    const auto tableNumber = std::get<std::size_t>(table);
    if (auto error = options.generate ? addGeneratedRows(writer, tableNumber, options)
                                      : addCsvRows(writer, tableNumber, options))
        return error;

    const auto bytes = writer.finish();
    if (auto* error = std::get_if<jet::WriteError>(&bytes))
        return fromWriter(*error);
    if (auto error = jet::saveDatabaseFile(QFile::encodeName(options.output).toStdString(),
                                           std::get<std::vector<std::uint8_t>>(bytes)))
        return fromWriter(*error);
    return std::nullopt;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTextStream err(stderr);
    const auto commandLine = parseMkdbCommandLine(app.arguments().mid(1));
    if (commandLine.options.help) {
        QTextStream(stdout) << mkdbUsage();
        return 0;
    }
    if (!commandLine.error.isEmpty()) {
        err << "zolvek-mkdb: " << commandLine.error << "\nTry zolvek-mkdb --help.\n";
        return 2;
    }
    if (const auto error = run(commandLine.options)) {
        err << "zolvek-mkdb: " << *error << "\n";
        return 1;
    }
    return 0;
}
