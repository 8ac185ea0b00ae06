// zolvek-bench-lookup: median time of the whole look-up against mdb-export | grep on the same
// generated files without an index, for 10 000, 100 000 and 1 000 000 rows; then the look-up on
// the same tables with an index on barkod, for barcodes found and not found, with the bytes each
// look-up reads from the file. The last two lines hold the figures (milliseconds, bytes) as
// key=value pairs, the indexed ones last, then the look-up on an Access 97 file of 100 000 rows
// without an index (jet3_100k, a scan), the indexed ones on Access 97 files (jet3_idx_*) and the
// indexed look-up on .accdb files of 100 000 rows, in clear and encrypted (accdb_100k,
// accdb_aes_100k; accdb_aes_first is the first encrypted look-up, which derives the key). The
// indexed look-up of the reference, SQLite on a million rows, comes before them on a line of its
// own (sqlite_1m) and again on the last line, beside the file reads of one indexed look-up
// (reads_idx_1m: dependent reads, reads made at once counting as one; each a round trip over a
// share), the heap allocations of one (allocs_idx_1m,
// median, every thread) and the indexed look-up in an RC4-encoded file (encoded_idx_1m). The
// million-row figures compared with each other (idx_1m, encoded_idx_1m, sqlite_1m) are measured
// in turns, 25 rounds of each. --database times the look-up on a file of the user's own instead
// (see --help).

#include "accdbbench.h"
#include "alloccount.h"
#include "benchfolder.h"
#include "exportgrep.h"
#include "jet3indexed.h"
#include "lookuprun.h"
#include "median.h"
#include "ownfile.h"
#include "jet/file/page_source.h"
#include "priceformat.h"
#ifdef ZOLVEK_BENCH_SERVERS
#include "serverbench.h"
#endif
#include "sqlitereference.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLocale>
#include <cstdio>
#include <vector>

namespace {

struct Size {
    int rows;
    const char* label;
    int lookupRuns;
    int pipelineRuns;
};

constexpr Size kSizes[] = {
    {10'000, "10k", 51, 11},
    {100'000, "100k", 31, 7},
    {1'000'000, "1m", 21, 5},
};

const QString kPassword = QStringLiteral("Tezgah;1=\"'");

double milliseconds(const QElapsedTimer& timer) {
    return double(timer.nsecsElapsed()) / 1e6;
}

const QString kNotFound = QStringLiteral(" Ürün Kayıtlı Değil");

// The price label's caption for row's satis (row / 100, stored as Currency).
QString expectedPrice(int row) {
    platform::FieldValue satis;
    satis.kind = platform::FieldValue::Kind::Exact;
    satis.exact =
        QStringLiteral("%1.%2").arg(row / 100).arg(row % 100, 2, 10, QLatin1Char('0')) + QStringLiteral("00");
    return zolvek::lookup::formatPrice(satis, QLocale()).value_or(QString());
}

// Whether the window shows row's product, or the not-found text for row 0.
bool rightAnswer(const std::optional<LookupAnswer>& answer, int row) {
    if (!answer)
        return false;
    if (row == 0)
        return !answer->found && answer->name == kNotFound && answer->price == QStringLiteral("0,00");
    return answer->found && answer->name == QStringLiteral("Ürün %1").arg(row) &&
           answer->price == expectedPrice(row);
}

struct Measured {
    std::vector<double> ms;
    std::vector<double> allocations; // heap allocations of each look-up, on every thread
    std::uint64_t maxBytes = 0;
    std::uint64_t maxReads = 0;
};

// One look-up through the window's code, timed, its file reads counted; false when it answered wrong.
bool measure(const BenchFolder& folder, const QString& barcode, int row, Measured& out) {
    const std::uint64_t before = jet::fileBytesRead();
    const std::uint64_t readsBefore = jet::fileDependentReads();
    const std::uint64_t allocationsBefore = allocationsMade();
    QElapsedTimer timer;
    timer.start();
    const std::optional<LookupAnswer> answer = runLookup(folder.path(), barcode);
    out.ms.push_back(milliseconds(timer));
    out.allocations.push_back(double(allocationsMade() - allocationsBefore));
    out.maxBytes = std::max(out.maxBytes, jet::fileBytesRead() - before);
    out.maxReads = std::max(out.maxReads, jet::fileDependentReads() - readsBefore);
    if (rightAnswer(answer, row))
        return true;
    std::fprintf(stderr, "look-up of %s gave a wrong answer\n", qPrintable(barcode));
    return false;
}

// Indexed look-ups in folder's table of rows: found barcodes spread over the table, every other
// one a barcode not there.
bool measureIndexedIn(const BenchFolder& folder, int rows, int runs, Measured& out) {
    for (int i = 0; i < runs; ++i) {
        const bool found = i % 2 == 0;
        const int row = found ? 1 + int((std::int64_t(i) * 7919 + rows - 10) % rows) : 0;
        const QString barcode = found ? generatedBarcode(row) : generatedBarcode(rows + 1 + i);
        if (!measure(folder, barcode, row, out))
            return false;
    }
    return true;
}

bool measureIndexed(int rows, int runs, Measured& out, const QStringList& mkdbOptions = {}) {
    BenchFolder folder;
    return folder.create(rows, kPassword, mkdbOptions) && measureIndexedIn(folder, rows, runs, out);
}

// The figures compared with each other on a million rows: ours, ours on RC4-encoded pages and
// SQLite's, measured in turns so that a spell of load on the machine falls on all three alike.
struct Compared {
    Measured plain;
    Measured encoded;
    std::vector<double> sqlite;
};
constexpr int kComparedRounds = 25;

std::optional<Compared> measureCompared(int rows, int runs) {
    BenchFolder plainFolder;
    BenchFolder encodedFolder;
    SqliteReference sqlite;
    if (!plainFolder.create(rows, kPassword) ||
        !encodedFolder.create(rows, kPassword, {QStringLiteral("--encode")}) || !sqlite.create(rows))
        return std::nullopt;
    Compared out;
    for (int round = 0; round < kComparedRounds; ++round) {
        if (!measureIndexedIn(plainFolder, rows, runs, out.plain) ||
            !measureIndexedIn(encodedFolder, rows, runs, out.encoded))
            return std::nullopt;
        const std::optional<std::vector<double>> ms = sqlite.lookups(runs);
        if (!ms)
            return std::nullopt;
        out.sqlite.insert(out.sqlite.end(), ms->begin(), ms->end());
    }
    return out;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const std::optional<BenchOptions> options = parseBenchOptions(argc, argv);
    if (!options)
        return 2;
    if (options->help) {
        printBenchUsage();
        return 0;
    }
    if (!options->database.isEmpty())
        return timeOwnFile(*options);
#ifdef ZOLVEK_BENCH_SERVERS
    if (options->serversOnly) {
        const std::optional<QString> servers = serverLookupFigures();
        if (servers)
            std::printf("%s\n", qPrintable(*servers));
        return servers ? 0 : 1;
    }
#endif
    QString figures;
    QString pipelineFigures;
    Measured scan1m;
    for (const Size& size : kSizes) {
        BenchFolder folder;
        if (!folder.create(size.rows, kPassword, {QStringLiteral("--index"), QStringLiteral("none")}))
            return 1;
        // Near the end of the table: a scan has to go through almost all of it.
        const int row = size.rows - 10;
        const QString barcode = generatedBarcode(row);

        Measured scanned;
        for (int i = 0; i < size.lookupRuns; ++i) {
            if (!measure(folder, barcode, row, scanned))
                return 1;
        }
        const std::vector<double>& ours = scanned.ms;
        if (size.rows == 1'000'000)
            scan1m = scanned;

        std::vector<double> pipeline;
        for (int i = 0; i < size.pipelineRuns; ++i) {
            QElapsedTimer timer;
            timer.start();
            const bool printed = runExportGrep(folder.database(), barcode);
            pipeline.push_back(milliseconds(timer));
            if (!printed) {
                std::fprintf(stderr, "mdb-export | grep found no %s in %d rows\n", qPrintable(barcode),
                             size.rows);
                return 1;
            }
        }

        const double oursMedian = median(ours);
        const double pipelineMedian = median(pipeline);
        std::printf(
            "%7d rows: look-up %.3f ms (median of %d), mdb-export | grep %.1f ms (median of %d), %.0fx\n",
            size.rows, oursMedian, size.lookupRuns, pipelineMedian, size.pipelineRuns,
            pipelineMedian / oursMedian);
        std::fflush(stdout);
        figures += QStringLiteral("ours_%1=%2 ").arg(QLatin1String(size.label)).arg(oursMedian, 0, 'f', 3);
        pipelineFigures += QStringLiteral(" export_grep_%1=%2")
                               .arg(QLatin1String(size.label))
                               .arg(pipelineMedian, 0, 'f', 1);
    }
    std::printf("%s\n", qPrintable(figures.trimmed() + pipelineFigures));

    QString indexed;
    std::uint64_t bytesIndexed1m = 0;
    std::uint64_t readsIndexed1m = 0;
    double allocationsIndexed1m = 0;
    const Size& largest = kSizes[2];
    const std::optional<Compared> compared = measureCompared(largest.rows, largest.lookupRuns * 2);
    if (!compared)
        return 1;
    for (const Size& size : kSizes) {
        Measured m;
        if (size.rows == largest.rows)
            m = compared->plain;
        else if (!measureIndexed(size.rows, size.lookupRuns * 2, m))
            return 1;
        std::printf("%7d rows, indexed: look-up %.3f ms (median of %zu, found and not found), at most %llu "
                    "bytes read\n",
                    size.rows, median(m.ms), m.ms.size(), static_cast<unsigned long long>(m.maxBytes));
        std::fflush(stdout);
        indexed += QStringLiteral("idx_%1=%2 ").arg(QLatin1String(size.label)).arg(median(m.ms), 0, 'f', 3);
        if (size.rows == 1'000'000) {
            bytesIndexed1m = m.maxBytes;
            readsIndexed1m = m.maxReads;
            allocationsIndexed1m = median(m.allocations);
        }
    }

    // The reference: an SQLite file of a million rows with an index on barkod, opened and closed
    // at every look-up like ours; and ours in a file whose pages are RC4-encoded.
    const std::vector<double>& sqlite = compared->sqlite;
    std::printf("%7d rows, SQLite indexed: look-up %.3f ms (median of %zu, found and not found)\n",
                largest.rows, median(sqlite), sqlite.size());
    std::printf("sqlite_%s=%.3f\n", largest.label, median(sqlite));
    const Measured& encoded = compared->encoded;
    std::printf("%7d rows, indexed, encoded pages: look-up %.3f ms (median of %zu, found and not found)\n",
                largest.rows, median(encoded.ms), encoded.ms.size());
    std::fflush(stdout);

    // The same rows in an Access 97 file, a barcode near the end as for the scans above.
    const Size& jet3Size = kSizes[1];
    BenchFolder jet3Folder;
    if (!jet3Folder.create(jet3Size.rows, kPassword,
                           {QStringLiteral("--format"), QStringLiteral("jet3"), QStringLiteral("--index"),
                            QStringLiteral("none")}))
        return 1;
    Measured jet3;
    for (int i = 0; i < jet3Size.lookupRuns; ++i) {
        if (!measure(jet3Folder, generatedBarcode(jet3Size.rows - 10), jet3Size.rows - 10, jet3))
            return 1;
    }
    std::printf("%7d rows, Access 97: look-up %.3f ms (median of %d)\n", jet3Size.rows, median(jet3.ms),
                jet3Size.lookupRuns);

    const auto jet3Indexed = jet3IndexedFigures([](int rows, int runs, const QStringList& mkdbOptions) {
        Measured m;
        return measureIndexed(rows, runs, m, mkdbOptions) ? std::optional(m.ms) : std::nullopt;
    });
    if (!jet3Indexed)
        return 1;

    // The same rows, indexed, in an .accdb file in clear and encrypted.
    const std::optional<AccdbFigures> accdb = measureAccdb(jet3Size.rows, jet3Size.lookupRuns * 2, kPassword);
    if (!accdb)
        return 1;

#ifdef ZOLVEK_BENCH_SERVERS
    const std::optional<QString> servers = serverLookupFigures();
    if (!servers)
        return 1;
    indexed = *servers + QLatin1Char(' ') + indexed;
#endif
    std::printf("%sscan_1m=%.3f bytes_idx_1m=%llu bytes_scan_1m=%llu jet3_%s=%.3f %s accdb_%s=%.3f "
                "accdb_aes_%s=%.3f accdb_aes_first=%.3f reads_idx_1m=%llu allocs_idx_1m=%.0f encoded_idx_1m=%.3f sqlite_1m=%.3f\n",
                qPrintable(indexed), median(scan1m.ms), static_cast<unsigned long long>(bytesIndexed1m),
                static_cast<unsigned long long>(scan1m.maxBytes), jet3Size.label, median(jet3.ms),
                qPrintable(*jet3Indexed), jet3Size.label, accdb->plain, jet3Size.label, accdb->encrypted,
                accdb->firstEncrypted, static_cast<unsigned long long>(readsIndexed1m), allocationsIndexed1m, median(encoded.ms),
                median(sqlite));
    return 0;
}
