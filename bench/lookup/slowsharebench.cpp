/*
 * Times the look-up through a simulated slow network share, with SQLite on the same number of rows
 * beside it. Both databases are generated into one folder, which is then mounted at a second place
 * with the set round trip and rate, and the timed look-ups use the paths under that mount. Each
 * round asks both for the same existing and missing barcode and checks the answers; the medians
 * are printed at the end. The result is 0 when done, 1 when a step or an answer fails, and 2 when
 * the share cannot be simulated.
 */
#include "slowsharebench.h"

#include "ayarlarkayit.h"
#include "benchfolder.h"
#include "lookuprun.h"
#include "median.h"
#include "slowmount.h"
#include "sqlitereference.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <vector>

namespace {

// A share of the sales PC on a slow office network: 3 ms a round trip, 2.5 MB/s.
constexpr double kRoundTrip = 0.003;
constexpr double kRate = 2.5e6;

double millisecondsOf(const QElapsedTimer& timer) {
    return double(timer.nsecsElapsed()) / 1e6;
}

} // namespace

int measureSlowShare(int rows, int runs) {
    // Asked before the tables are generated, so a machine that cannot mount the share finds out
    // without that work.
    if (const QString missing = zolvek::testsupport::fuseMissing(); !missing.isEmpty()) {
        std::fprintf(stderr, "no simulated share: %s\n", qPrintable(missing));
        return 2;
    }
    // The two databases side by side in the folder the share serves; the program folder apart.
    BenchFolder files;
    SqliteReference sqlite;
    if (!files.create(rows, QString()) || !sqlite.create(rows) ||
        !QFile::copy(sqlite.path(), files.path() + QStringLiteral("/urunler.sqlite")))
        return 1;
    // As the shop's files are at most scans: last changed a while ago.
    const QDateTime hourAgo = QDateTime::currentDateTimeUtc().addSecs(-3600);
    // Done after the copy, which gives the SQLite file a fresh time, and before the mount. The
    // file has to be open for its time to be set.
    for (const QString& name : {QStringLiteral("urunler.mdb"), QStringLiteral("urunler.sqlite")}) {
        QFile file(files.path() + u'/' + name);
        if (!file.open(QIODevice::ReadWrite) || !file.setFileTime(hourAgo, QFileDevice::FileModificationTime)) {
            std::fprintf(stderr, "cannot set the time of %s\n", qPrintable(name));
            return 1;
        }
    }
    // Declared before the mount object, so that at the end the mount object is destroyed first and
    // the folders it uses after it.
    QTemporaryDir mountPoint;
    QTemporaryDir program;
    zolvek::testsupport::SlowMount share;
    if (const QString why = share.mount(files.path(), mountPoint.path(), kRoundTrip, kRate,
                                        QStringLiteral("urunler.mdb"));
        !why.isEmpty()) {
        std::fprintf(stderr, "cannot mount the simulated share: %s\n", qPrintable(why));
        return 2;
    }
    const QString database = mountPoint.filePath(QStringLiteral("urunler.mdb"));
    const QString sqliteFile = mountPoint.filePath(QStringLiteral("urunler.sqlite"));
    ayarlarkayit::WriteSetting(QStringLiteral("ayar"), QStringLiteral("ip"), database,
                               program.filePath(QStringLiteral("QEL.dll")));

    std::vector<double> oursFound, oursMissing, sqliteFound, sqliteMissing;
    for (int i = 0; i < runs; ++i) {
        // With a million rows, round 0 asks for row 999991 and round 1 wraps round to row 7910.
        // rows should be 10 or more, so that the sum does not start below zero. The missing
        // barcodes lie past the last row, a new one each round.
        const int row = 1 + int((std::int64_t(i) * 7919 + rows - 10) % rows);
        const QString found = generatedBarcode(row);
        const QString missing = generatedBarcode(rows + 1 + i);
        // Turns: which goes first changes each round, so that neither always follows the other.
        for (int turn = 0; turn < 2; ++turn) {
            // True for turn 0 of even rounds and turn 1 of odd ones: round 0 runs ours first,
            // round 1 SQLite first.
            if ((turn == 0) == (i % 2 == 0)) {
                QElapsedTimer timer;
                timer.start();
                const auto hit = runLookup(program.path(), found);
                oursFound.push_back(millisecondsOf(timer));
                timer.restart();
                const auto miss = runLookup(program.path(), missing);
                oursMissing.push_back(millisecondsOf(timer));
                if (!hit || !hit->found || hit->name != QStringLiteral("Ürün %1").arg(row) || !miss || miss->found) {
                    std::fprintf(stderr, "a look-up over the share gave a wrong answer\n");
                    return 1;
                }
            } else {
                // timedLookup gives the time and the name as a pair; an empty name stands for not
                // found.
                const auto hit = SqliteReference::timedLookup(sqliteFile, found);
                const auto miss = SqliteReference::timedLookup(sqliteFile, missing);
                if (!hit || !miss || hit->second != QStringLiteral("Ürün %1").arg(row) || !miss->second.isEmpty()) {
                    std::fprintf(stderr, "an SQLite look-up over the share gave a wrong answer\n");
                    return 1;
                }
                sqliteFound.push_back(hit->first);
                sqliteMissing.push_back(miss->first);
            }
        }
    }
    std::printf("%d rows over a share of %.0f ms and %.1f MB/s, medians of %d in turns: found %.2f ms (SQLite %.2f, "
                "%.2fx), not found %.2f ms (SQLite %.2f, %.2fx)\n",
                rows, kRoundTrip * 1000, kRate / 1e6, runs, median(oursFound), median(sqliteFound),
                median(oursFound) / median(sqliteFound), median(oursMissing), median(sqliteMissing),
                median(oursMissing) / median(sqliteMissing));
    std::printf("share_found=%.2f share_missing=%.2f sqlite_share_found=%.2f sqlite_share_missing=%.2f\n",
                median(oursFound), median(oursMissing), median(sqliteFound), median(sqliteMissing));
    return 0;
}
