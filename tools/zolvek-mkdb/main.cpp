// zolvek-mkdb: writes the product database the window reads, from a spreadsheet saved as CSV (or
// generated rows for tests and demonstrations).

#include "csv_reader.h"
#include "columnnames.h"
#include "csv_text.h"
#include "mkdb_options.h"
#include "product_table.h"
#include "jet/write/writer.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QStringDecoder>
#include <QTextStream>
#include <algorithm>
#include <array>
#include <optional>
#include <unordered_map>

namespace {

// Only the price column's name is taken from here, for deciding the decimal mark; the header is
// matched against options.columnNames.
const QStringList kColumns{QStringLiteral("barkod"), QStringLiteral("urun"), QStringLiteral("satis")};

// Days since 1899-12-30, local time, as Access stamps a new database.
double creationDateNow() {
    // One reading of the clock gives both parts, so midnight can't fall between them. 1900-01-01
    // at 06:00 is 2 + 0.25 = 2.25.
    const QDateTime now = QDateTime::currentDateTime();
    const auto days = QDate(1899, 12, 30).daysTo(now.date());
    return double(days) + double(now.time().msecsSinceStartOfDay()) / 86'400'000.0;
}

QString fromWriter(const jet::WriteError& error) {
    return QString::fromStdString(error.message);
}

// Why the rows could not be written. noIndexKey: a barcode has no index key, so the file could
// still be written without the index.
struct Failure {
    QString message;
    bool noIndexKey = false;
};

// Keeps unique and primary key indexes free of duplicates and nulls, naming the lines.
class IndexCheck {
public:
    // Keeps a reference to format, which must outlive the checker.
    IndexCheck(const ProductFormat& format, jet::TextKeyLayout textKeys)
        : format_(format), textKeys_(textKeys) {}

    // Call it once for each row, in file order, before the row is written: the first row with a
    // key is remembered, and a later one is refused with the earlier line in its message. Rows are
    // compared by index key and not by text, because the key is what the index holds.
    std::optional<Failure> check(const jet::WriteValue& barkod, const QString& text, int line) {
        if (format_.index == BarcodeIndex::None)
            return std::nullopt;
        const auto key = jet::indexKey(barcodeColumnType(format_.barcode), barkod, textKeys_);
        // Even a plain index needs a key for its rows, so this test comes before the ones that let
        // a row pass.
        if (!key)
            return Failure{QStringLiteral("\"%1\" barkodunun dizin anahtarı bilinmiyor").arg(text), true};
        const bool isNull = std::holds_alternative<std::monostate>(barkod);
        if (format_.index == BarcodeIndex::PrimaryKey && isNull)
            return Failure{QStringLiteral("barkod boş, ama birincil anahtar her satırda bir barkod ister")};
        // A plain index takes repeats and a unique one takes several empty barcodes, so neither
        // case is remembered.
        if (format_.index == BarcodeIndex::Plain || isNull)
            return std::nullopt;
        const QByteArray bytes(reinterpret_cast<const char*>(key->data()), qsizetype(key->size()));
        const auto [seen, added] = seen_.try_emplace(bytes, Seen{text, line});
        if (added)
            return std::nullopt;
        const QString kind = format_.index == BarcodeIndex::PrimaryKey ? QStringLiteral("birincil anahtar")
                                                                       : QStringLiteral("dizin");
        if (seen->second.text == text)
            return Failure{
                QStringLiteral("\"%1\" barkodu %2. satırda da var; %3 her barkodu bir kez alır")
                    .arg(text)
                    .arg(seen->second.line)
                    .arg(kind)};
        const QString why = format_.barcode == BarcodeType::Text
                                ? QStringLiteral("büyük/küçük harf fark etmez")
                                : QStringLiteral("sayı olarak ikisi eşit");
        return Failure{
            QStringLiteral(
                "\"%1\" barkodu %2. satırda \"%3\" olarak da var: %4 her barkodu bir kez alır ve %5")
                .arg(text)
                .arg(seen->second.line)
                .arg(seen->second.text, kind, why)};
    }

private:
    // The barcode as the file spells it and its line, both for the message about a later
    // duplicate.
    struct Seen {
        QString text;
        int line = 0;
    };
    const ProductFormat& format_;
    jet::TextKeyLayout textKeys_;
    std::unordered_map<QByteArray, Seen> seen_;
};

// What was written, for the summary.
struct Written {
    std::uint64_t rows = 0;
    std::uint64_t repeatedBarcodes = 0; // barcodes on more than one row, letter case aside
    QStringList ignoredColumns;
};

// Where the header puts barkod, urun and satis (or the names given for them), by name in any case,
// with or without Turkish letters; the other columns are left out.
struct HeaderColumns {
    // Positions in the header of barkod, urun and satis, in that order; -1 until found.
    std::array<qsizetype, 3> at{-1, -1, -1};
    QStringList ignored;
    QStringList missing;
};

// How many values occur more than once.
std::uint64_t repeatedValues(std::vector<std::size_t>& values) {
    // Sorting puts equal values side by side, and reorders the caller's vector. A run is counted
    // at its second member only: 7 7 7 9 9 counts at the second 7 and the second 9, giving 2.
    std::sort(values.begin(), values.end());
    std::uint64_t repeated = 0;
    for (std::size_t i = 1; i < values.size(); ++i)
        if (values[i] == values[i - 1] && (i < 2 || values[i - 1] != values[i - 2]))
            ++repeated;
    return repeated;
}

// wanted may hold at most three names, as found.at has three places. With the default names, the
// header Satış;Barkod;Not;Ürün gives at = {1, 3, 0} and puts Not among the ignored.
HeaderColumns findColumns(const CsvRecord& header, const QStringList& wanted) {
    HeaderColumns found;
    for (qsizetype i = 0; i < header.fields.size(); ++i) {
        const QString name = zolvek::plainColumnName(header.fields[i].text);
        const qsizetype k = [&] {
            // A wanted name that already has its column is passed over, so when a name is wanted
            // once, a second column of that name ends among the ignored.
            for (qsizetype w = 0; w < wanted.size(); ++w)
                if (zolvek::plainColumnName(wanted[w]) == name && found.at[std::size_t(w)] < 0)
                    return w;
            return qsizetype(-1);
        }();
        if (k >= 0)
            found.at[std::size_t(k)] = i;
        else
            found.ignored << header.fields[i].text.trimmed();
    }
    for (qsizetype w = 0; w < wanted.size(); ++w)
        if (found.at[std::size_t(w)] < 0)
            found.missing << wanted[w];
    return found;
}

// Takes the input from bytes to rows in the writer: decode, split, find the columns, check the
// field counts, settle the decimal mark, then convert, check and add row by row. The first failure
// ends the work with a message naming the file. format is a copy because the decimal mark found
// here is filled in for this file alone.
std::optional<Failure> addCsvRows(jet::DatabaseWriter& writer, std::size_t table, const MkdbOptions& options,
                                  ProductFormat format, Written& written) {
    QFile file(options.input);
    if (!file.open(QIODevice::ReadOnly))
        return Failure{QStringLiteral("%1 okunamıyor: %2").arg(options.input, file.errorString())};
    const CsvText decoded = decodeCsvText(file.readAll());
    if (!decoded.error.isEmpty())
        return Failure{QStringLiteral("%1: %2").arg(options.input, decoded.error)};
    const QString& text = decoded.text;

    const CsvParse csv = parseCsv(text, detectSeparator(text));
    if (!csv.error.isEmpty())
        return Failure{QStringLiteral("%1: %2").arg(options.input, csv.error)};
    const QString example = QStringLiteral("Barkod;Ürün;Satış");
    if (csv.records.isEmpty())
        return Failure{QStringLiteral("%1: dosya boş; ilk satır sütunların adlarını vermeli, örneğin %2")
                           .arg(options.input, example)};
    const CsvRecord& header = csv.records.front();
    const HeaderColumns columns = findColumns(header, options.columnNames);
    if (!columns.missing.isEmpty())
        return Failure{QStringLiteral("%1: 1. satır: %2 sütunu yok; ilk satır sütunların adlarını vermeli, "
                                      "örneğin %3. Sütunlar başka adlardaysa adlarını --barcode-column, "
                                      "--name-column ve --price-column ile verin.")
                           .arg(options.input, columns.missing.join(QStringLiteral(", ")), example)};
    written.ignoredColumns = columns.ignored;

    // Records are picked apart by header position below, so each must first be known to have as
    // many fields as the header; a shorter one would be read past its end.
    for (const CsvRecord& record : csv.records) {
        if (record.fields.size() != header.fields.size())
            return Failure{QStringLiteral("%1: %2. satır: %3 alan var, ilk satırda ise %4 sütun")
                               .arg(options.input)
                               .arg(record.line)
                               .arg(record.fields.size())
                               .arg(header.fields.size())};
    }
    // Each record with its three fields in the order barkod, urun, satis; as they stand when
    // the file has just those three in that order.
    QList<CsvRecord> records = csv.records;
    // The header is rearranged with the rest and stays records[0]. From here on field 0 is barkod,
    // 1 urun and 2 satis, whatever the file's order: with at = {1, 3, 0} the record
    // 12,50;869;x;Çay becomes 869;Çay;12,50.
    if (columns.at != std::array<qsizetype, 3>{0, 1, 2} || header.fields.size() != 3) {
        records.clear();
        records.reserve(csv.records.size());
        for (const CsvRecord& record : csv.records) {
            CsvRecord three{record.line, {}};
            three.fields.reserve(3);
            for (const qsizetype at : columns.at)
                three.fields.append(record.fields[at]);
            records.append(std::move(three));
        }
    }

    // Prices stored as text need no decimal mark, and one given with --decimal is used without
    // asking the file.
    if (format.price != PriceType::Text && format.decimal == DecimalMark::Detect) {
        auto decided = decideDecimalMark(records, 2, kColumns[2]);
        if (auto* refusal = std::get_if<QString>(&decided))
            return Failure{QStringLiteral("%1: %2").arg(options.input, *refusal)};
        format.decimal = std::get<DecimalMark>(decided);
    }

    // Text keys differ by file format, so their layout comes from the version being written.
    IndexCheck index(format, jet::writerFormat(options.version).textKeys);
    // The barcodes' hashes, sorted at the end: a map of a million texts would cost more than the
    // rest of the reading. Two barcodes of one hash are as likely as a lottery won twice.
    std::vector<std::size_t> barcodes;
    barcodes.reserve(std::size_t(records.size()));
    // Starts at 1 to pass over the header.
    for (qsizetype i = 1; i < records.size(); ++i) {
        const auto& record = records[i];
        const auto where = QStringLiteral("%1: %2. satır: ").arg(options.input).arg(record.line);
        auto row = productRow(format, record);
        if (auto* error = std::get_if<QString>(&row))
            return Failure{where + *error};
        const auto& values = std::get<jet::WriteRow>(row);
        // Checked before addRow, so that a refused barcode is reported with its line and its
        // spelling in the file.
        if (auto failure = index.check(values.front(), record.fields.front().text, record.line)) {
            failure->message.prepend(where + QStringLiteral("barkod sütunu: "));
            return failure;
        }
        if (auto error = writer.addRow(table, values))
            return Failure{where + QStringLiteral("yazılamadı: ") + fromWriter(*error)};
        // Lower case makes abc and ABC count as one barcode.
        barcodes.push_back(qHash(record.fields.front().text.toLower()));
        ++written.rows;
    }
    written.repeatedBarcodes = repeatedValues(barcodes);
    return std::nullopt;
}

// options.generate must hold a value. A count of 0 adds nothing and leaves the table empty.
std::optional<Failure> addGeneratedRows(jet::DatabaseWriter& writer, std::size_t table,
                                        const MkdbOptions& options, const ProductFormat& format, Written& written) {
    // Every generated barcode is another number of 1 and up, each with its key.
    for (std::uint64_t i = 1; i <= *options.generate; ++i) {
        if (auto error = writer.addRow(table, generatedProductRow(format, i)))
            return Failure{QStringLiteral("%1. satır yazılamadı: %2").arg(i).arg(fromWriter(*error))};
    }
    written.rows = *options.generate;
    return std::nullopt;
}

// Builds the database and returns its bytes; saving them is left to run. The steps are create,
// addTable, rows, finish, as the rows need the number that addTable gives.
std::variant<std::vector<std::uint8_t>, Failure> writeProducts(const MkdbOptions& options,
                                                               const ProductFormat& format, Written& written) {
    // run may call this a second time, and the counts of the failed first pass must not carry
    // over.
    written = {};
    jet::WriterOptions writerOptions;
    writerOptions.format = options.version;
    writerOptions.codePage = options.codePage;
    writerOptions.password = options.password.toStdU16String();
    writerOptions.creationDate = creationDateNow();
    writerOptions.compressText = options.compressText;
    // The generator may return 0, which would leave the key as if none had been chosen, so it is
    // asked again until the key is nonzero.
    while (options.encode && writerOptions.databaseKey == 0)
        writerOptions.databaseKey = QRandomGenerator::system()->generate();

    auto created = jet::DatabaseWriter::create(writerOptions);
    if (auto* error = std::get_if<jet::WriteError>(&created))
        return Failure{QStringLiteral("veritabanı yazılamadı: ") + fromWriter(*error)};
    auto& writer = std::get<jet::DatabaseWriter>(created);
    // Refused before a row is read, and marked as noIndexKey so that run can try again without the
    // index.
    if (format.index != BarcodeIndex::None && !barcodeIndexable(format.barcode))
        return Failure{
            QStringLiteral("%1 türünde bir barkodun dizin anahtarları bilinmiyor").arg(barcodeTypeName(format.barcode)),
            true};
    const auto table = writer.addTable(productTable(format));
    if (auto* error = std::get_if<jet::WriteError>(&table))
        return Failure{fromWriter(*error)};

    const auto tableNumber = std::get<std::size_t>(table);
    // The source is chosen by whether generate holds a value, so --generate 0 doesn't read a CSV
    // either.
    if (auto failure = options.generate ? addGeneratedRows(writer, tableNumber, options, format, written)
                                        : addCsvRows(writer, tableNumber, options, format, written))
        return *failure;

    auto bytes = writer.finish();
    if (auto* error = std::get_if<jet::WriteError>(&bytes))
        return Failure{QStringLiteral("veritabanı yazılamadı: ") + fromWriter(*error)};
    return std::get<std::vector<std::uint8_t>>(std::move(bytes));
}

// What a shop owner wants to know after a good run: the rows, the barcodes on more than one row,
// the index and where the file is.
QString summary(const MkdbOptions& options, const Written& written, BarcodeIndex index) {
    QString text = QStringLiteral("zolvek-mkdb: %1 ürün satırı yazıldı").arg(written.rows);
    if (!options.generate)
        text += QStringLiteral(" (%1)").arg(options.input);
    text += QStringLiteral(".\n");
    if (!written.ignoredColumns.isEmpty())
        text += QStringLiteral("  Okunmayan sütunlar: %1.\n").arg(written.ignoredColumns.join(QStringLiteral(", ")));
    if (written.repeatedBarcodes > 0)
        text += QStringLiteral("  %1 barkod birden çok satırda; Fiyat gör ekranı ilk satırı gösterir.\n")
                    .arg(written.repeatedBarcodes);
    // index is what was really written; after the fallback in run it differs from
    // options.format.index.
    text += index == BarcodeIndex::None ? QStringLiteral("  barkod dizini yok: her okutma tablonun tamamını okur.\n")
                                        : QStringLiteral("  barkod dizini yazıldı: her okutma birkaç sayfa okur.\n");
    text += QStringLiteral("  Veritabanı: %1\n").arg(QFileInfo(options.output).absoluteFilePath());
    return text;
}

// Gives the error text, or nothing on success. The output is saved only after writeProducts has
// succeeded, so bad input leaves an older output file as it was.
std::optional<QString> run(const MkdbOptions& options, QTextStream& err, QTextStream& out) {
    // Renaming over the CSV would lose it.
    const QFileInfo input(options.input);
    // canonicalFilePath is empty for a file that doesn't exist. Without the exists test, a missing
    // input and a missing output would compare equal and hide the real reason.
    if (!options.generate && input.exists() &&
        input.canonicalFilePath() == QFileInfo(options.output).canonicalFilePath())
        return QStringLiteral("çıktı dosyası %1 girdi dosyasının kendisi").arg(options.output);

    Written written;
    BarcodeIndex index = options.format.index;
    auto bytes = writeProducts(options, options.format, written);
    // failure points into bytes, so its message has to be printed before bytes is assigned again.
    // The second pass reads the input from the start, since the first may have stopped at any row.
    if (auto* failure = std::get_if<Failure>(&bytes);
        failure && failure->noIndexKey && !options.indexChosen) {
        // The index was not asked for: the file is still useful without it.
        err << QStringLiteral("zolvek-mkdb: barkod dizini yazılmıyor: ") << failure->message << "\n";
        ProductFormat withoutIndex = options.format;
        withoutIndex.index = BarcodeIndex::None;
        index = BarcodeIndex::None;
        bytes = writeProducts(options, withoutIndex, written);
    }
    // After the fallback noIndexKey can't be set, because both places that set it are passed over
    // for BarcodeIndex::None. The advice to use --index none therefore appears only when --index
    // was given.
    if (auto* failure = std::get_if<Failure>(&bytes)) {
        if (failure->noIndexKey)
            return failure->message + QStringLiteral("; dosyayı --index none ile dizinsiz yazın");
        return failure->message;
    }
    if (auto error = jet::saveDatabaseFile(QFile::encodeName(options.output).toStdString(),
                                           std::get<std::vector<std::uint8_t>>(bytes)))
        return QStringLiteral("veritabanı kaydedilemedi: ") + fromWriter(*error);
    out << summary(options, written, index);
    return std::nullopt;
}

} // namespace

// The exit status is 0 for success or help, 1 for a failed run and 2 for a bad command line.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTextStream err(stderr);
    // mid(1) drops the program's name, which the parser would take for a file.
    const auto commandLine = parseMkdbCommandLine(app.arguments().mid(1));
    if (commandLine.options.help) {
        QTextStream(stdout) << mkdbUsage();
        return 0;
    }
    if (!commandLine.error.isEmpty()) {
        err << "zolvek-mkdb: " << commandLine.error << QStringLiteral("\nYardım için: zolvek-mkdb --help\n");
        return 2;
    }
    QTextStream out(stdout);
    if (const auto error = run(commandLine.options, err, out)) {
        err << "zolvek-mkdb: " << *error << "\n";
        return 1;
    }
    return 0;
}
