// zolvek-bench-lookup: median time of the whole look-up against mdb-export | grep on the same
// generated files, for 10 000, 100 000 and 1 000 000 rows, and the look-up on an Access 97 file
// of 100 000 rows. The last line holds the figures in milliseconds as key=value pairs.

#include "benchfolder.h"
#include "exportgrep.h"
#include "lookuprun.h"
#include "median.h"
#include "priceformat.h"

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

// The price label's caption for row's satis (row / 100, stored as Currency).
QString expectedPrice(int row) {
    platform::FieldValue satis;
    satis.kind = platform::FieldValue::Kind::Exact;
    satis.exact =
        QStringLiteral("%1.%2").arg(row / 100).arg(row % 100, 2, 10, QLatin1Char('0')) + QStringLiteral("00");
    return zolvek::lookup::formatPrice(satis, QLocale()).value_or(QString());
}

// The median time of runs look-ups of a row near the end of the folder's rows-row table; a
// negative value (with a message) when an answer is wrong.
double lookupMedian(const BenchFolder& folder, int rows, int runs) {
    // Near the end of the table: a scan has to go through almost all of it.
    const int row = rows - 10;
    const QString barcode = generatedBarcode(row);
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        const std::optional<LookupAnswer> answer = runLookup(folder.path(), barcode);
        times.push_back(milliseconds(timer));
        if (!answer || answer->name != QStringLiteral("Ürün %1").arg(row) ||
            answer->price != expectedPrice(row)) {
            std::fprintf(stderr, "look-up of %s in %d rows gave a wrong answer\n", qPrintable(barcode), rows);
            return -1;
        }
    }
    return median(times);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QString figures;
    QString pipelineFigures;
    for (const Size& size : kSizes) {
        BenchFolder folder;
        if (!folder.create(size.rows, kPassword))
            return 1;
        const double oursMedian = lookupMedian(folder, size.rows, size.lookupRuns);
        if (oursMedian < 0)
            return 1;
        const QString barcode = generatedBarcode(size.rows - 10);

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

    // The same look-up on an Access 97 file of the same rows.
    const Size& jet3 = kSizes[1];
    BenchFolder folder;
    if (!folder.create(jet3.rows, kPassword, {QStringLiteral("--format"), QStringLiteral("jet3")}))
        return 1;
    const double jet3Median = lookupMedian(folder, jet3.rows, jet3.lookupRuns);
    if (jet3Median < 0)
        return 1;
    std::printf("%7d rows, Access 97: look-up %.3f ms (median of %d)\n", jet3.rows, jet3Median,
                jet3.lookupRuns);
    figures += QStringLiteral("jet3_%1=%2 ").arg(QLatin1String(jet3.label)).arg(jet3Median, 0, 'f', 3);
    std::printf("%s\n", qPrintable(figures.trimmed() + pipelineFigures));
    return 0;
}
