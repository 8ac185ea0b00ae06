/*
 * Reads the benchmark's command line into BenchOptions and times the window's look-up on one
 * database that already exists. The parser refuses combinations that have no meaning, and
 * timeOwnFile relies on that: it takes the file, the barcode and a run count of at least 1 as
 * given. The timing goes through a temporary program folder, so the look-up finds its settings by
 * the route the window uses. Reads, bytes and allocations come from running counters, so each run
 * is measured as the difference between two readings.
 */
#include "ownfile.h"

#include "alloccount.h"
#include "lookuprun.h"
#include "median.h"
#include "ayarlarkayit.h"
#include "jet/file/page_source.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdio>
#include <cstring>
#include <vector>

std::optional<BenchOptions> parseBenchOptions(int argc, char** argv) {
    BenchOptions options;
    // --help does not end the loop: later arguments are still parsed, so an unknown one after it
    // is refused all the same. An option given twice keeps its last value.
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        // Takes the argument after the option and moves i onto it, so the loop does not read it
        // again as an option. Whatever follows is taken as it stands, even if it starts with
        // dashes.
        const auto value = [&]() -> std::optional<QString> {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "zolvek-bench-lookup: %s needs a value\n", arg);
                return std::nullopt;
            }
            return QString::fromLocal8Bit(argv[++i]);
        };
        if (std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0) {
            options.help = true;
            continue;
        }
        if (std::strcmp(arg, "--servers") == 0) {
            options.serversOnly = true;
            continue;
        }
        QString* target = std::strcmp(arg, "--database") == 0        ? &options.database
                          : std::strcmp(arg, "--barcode") == 0       ? &options.barcode
                          : std::strcmp(arg, "--password-file") == 0 ? &options.passwordFile
                                                                     : nullptr;
        const bool runs = std::strcmp(arg, "--runs") == 0;
        if (!target && !runs) {
            std::fprintf(stderr, "zolvek-bench-lookup: unknown argument %s (see --help)\n", arg);
            return std::nullopt;
        }
        const std::optional<QString> v = value();
        if (!v)
            return std::nullopt;
        if (target) {
            *target = *v;
            continue;
        }
        // toInt gives 0 and clears ok for text that is no number. The lower bound matters to
        // timeOwnFile, which reads the last answer after its loop and so needs at least one run.
        bool ok = false;
        options.runs = v->toInt(&ok);
        if (!ok || options.runs < 1 || options.runs > 100000) {
            std::fprintf(stderr, "zolvek-bench-lookup: --runs takes a number from 1 to 100000\n");
            return std::nullopt;
        }
    }
    // The two tests differ when just one of the pair is given; both or neither passes. An empty
    // value counts as not given.
    if (!options.help && options.database.isEmpty() != options.barcode.isEmpty()) {
        std::fprintf(stderr, "zolvek-bench-lookup: --database and --barcode go together\n");
        return std::nullopt;
    }
    if (!options.help && options.database.isEmpty() && !options.passwordFile.isEmpty()) {
        std::fprintf(stderr, "zolvek-bench-lookup: --password-file goes with --database\n");
        return std::nullopt;
    }
    return options;
}

void printBenchUsage() {
    // The text is itself the printf format, so a percent sign added to it has to be doubled.
    std::printf(
        "Usage: zolvek-bench-lookup\n"
        "       zolvek-bench-lookup --database FILE --barcode X [--password-file F] [--runs N]\n"
        "       zolvek-bench-lookup --servers\n"
        "\n"
        "Without options: generates tables of 10 000, 100 000 and 1 000 000 rows with zolvek-mkdb\n"
        "and times the window's look-up on them: a whole-table scan beside mdb-export | grep\n"
        "(ours_*, export_grep_*), indexed look-ups (idx_*, the dependent reads and the bytes\n"
        "of one, reads_idx_1m and bytes_idx_1m, and its heap allocations, allocs_idx_1m),\n"
        "an RC4-encoded indexed file (encoded_idx_1m) and SQLite on the same million rows\n"
        "(sqlite_1m), these three on a million rows measured in turns. Times are medians in\n"
        "milliseconds; the last line holds the figures.\n"
        "\n"
        "With --database: times the window's look-up of barcode X in FILE, a database of your\n"
        "own (a copy, or the file on the share the window reads), N times (default 21), and\n"
        "prints the answer, the median time, the dependent reads and the bytes of one look-up\n"
        "and its heap allocations. Reads made at once count as one dependent read: over a\n"
        "share they share one round trip.\n"
        "\n"
        "With --servers: only the look-ups on a million rows in PostgreSQL, MariaDB and Firebird\n"
        "servers started for the run (pg_1m, maria_1m, fb_1m), the same statement in a loop of\n"
        "the client library alone beside them (pg_floor_1m, fb_floor_1m), and the shop's query\n"
        "on a million items in three tables in PostgreSQL (query_pg_1m, query_pg_floor_1m).\n"
        "\n"
        "Options:\n"
        "  --database FILE       the database to look up in (read only)\n"
        "  --barcode X           the barcode to look up\n"
        "  --password-file F     the database password: the first line of F (F readable by\n"
        "                        its owner only, as QEL.key); without it, no password\n"
        "  --runs N              look-ups to time (default 21)\n"
        "  --help                show this text\n");
}

int timeOwnFile(const BenchOptions& options) {
    QTemporaryDir folder;
    if (!folder.isValid()) {
        std::fprintf(stderr, "no temporary folder: %s\n", qPrintable(folder.errorString()));
        return 1;
    }
    // Made absolute against the current directory here, since the path is stored in a settings
    // file that lies in another folder.
    const QString database = QFileInfo(options.database).absoluteFilePath();
    if (!options.passwordFile.isEmpty()) {
        // As the window reads it: QEL.key in the program folder, readable by its owner only.
        QFile source(options.passwordFile);
        const QString keyPath = folder.filePath(QStringLiteral("QEL.key"));
        QFile key(keyPath);
        // The permissions are narrowed while the file is still empty, before the password goes in.
        // flush brings out a write that fails late, such as on a full disk, while it can still be
        // reported.
        if (!source.open(QIODevice::ReadOnly) || !key.open(QIODevice::WriteOnly) ||
            !key.setPermissions(QFile::ReadOwner | QFile::WriteOwner) || key.write(source.readAll()) < 0 ||
            !key.flush()) {
            std::fprintf(stderr, "cannot read %s or write the program folder's QEL.key\n",
                         qPrintable(options.passwordFile));
            return 1;
        }
    }
    ayarlarkayit::WriteSetting(QStringLiteral("ayar"), QStringLiteral("ip"), database,
                               folder.filePath(QStringLiteral("QEL.dll")));

    std::vector<double> ms;
    std::vector<double> allocations;
    std::uint64_t reads = 0, bytes = 0;
    std::optional<LookupAnswer> answer;
    for (int i = 0; i < options.runs; ++i) {
        // The counters keep running between look-ups, so the readings before the run are
        // subtracted from those after it. These three are taken before the timer starts and stay
        // out of the time.
        const std::uint64_t readsBefore = jet::fileDependentReads();
        const std::uint64_t bytesBefore = jet::fileBytesRead();
        const std::uint64_t allocationsBefore = allocationsMade();
        QElapsedTimer timer;
        timer.start();
        answer = runLookup(folder.path(), options.barcode);
        ms.push_back(double(timer.nsecsElapsed()) / 1e6);
        allocations.push_back(double(allocationsMade() - allocationsBefore));
        // The costliest run is kept for reads and bytes, unlike the medians for time and
        // allocations: runs of 12, 4 and 4 reads report 12.
        reads = std::max(reads, jet::fileDependentReads() - readsBefore);
        bytes = std::max(bytes, jet::fileBytesRead() - bytesBefore);
        // No answer means the look-up failed. A barcode that is merely absent still gives an
        // answer, with found false, and the runs go on.
        if (!answer) {
            std::fprintf(stderr, "the look-up of %s in %s failed (the window would show an empty name and "
                                 "0,00)\n",
                         qPrintable(options.barcode), qPrintable(database));
            return 1;
        }
    }
    if (answer->found)
        std::printf("found: %s, %s\n", qPrintable(answer->name), qPrintable(answer->price));
    else
        std::printf("not found:%s\n", qPrintable(answer->name));
    std::printf("look-up %.3f ms (median of %d), %llu dependent reads and %llu bytes of the file at most\n", median(ms),
                options.runs, static_cast<unsigned long long>(reads), static_cast<unsigned long long>(bytes));
    std::printf("own_file=%.3f reads_own_file=%llu bytes_own_file=%llu allocs_own_file=%.0f\n", median(ms),
                static_cast<unsigned long long>(reads), static_cast<unsigned long long>(bytes),
                median(allocations));
    return 0;
}
