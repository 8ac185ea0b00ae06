#include "accdbbench.h"

#include "benchfolder.h"
#include "lookuprun.h"
#include "median.h"

#include <QElapsedTimer>
#include <QFile>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

const QStringList kAccdb{QStringLiteral("--format"), QStringLiteral("accdb")};

// One look-up, timed; false when it does not show row's product (row 0: not found).
bool timed(const BenchFolder& folder, int row, int rows, int run, std::vector<double>& ms) {
    // Generated rows end at rows, so the absent barcodes start just past them and differ by run:
    // with 100 000 rows, run 3 asks for 100 004.
    const QString barcode = generatedBarcode(row != 0 ? row : rows + 1 + run);
    QElapsedTimer timer;
    timer.start();
    const std::optional<LookupAnswer> answer = runLookup(folder.path(), barcode);
    ms.push_back(double(timer.nsecsElapsed()) / 1e6);
    if (answer && answer->found == (row != 0) && (row == 0 || answer->name == QStringLiteral("Ürün %1").arg(row)))
        return true;
    std::fprintf(stderr, "accdb look-up of %s gave a wrong answer\n", qPrintable(barcode));
    return false;
}

// Found barcodes spread over the table, every other one a barcode not there.
bool lookUps(const BenchFolder& folder, int rows, int runs, std::vector<double>& ms) {
    for (int i = 0; i < runs; ++i) {
        // Strides through the table, wrapping at its end: for 100 000 rows, i = 0 gives row 99 991
        // and i = 2 gives 15 829. The product is 64-bit so that many runs cannot overflow it.
        const int row = i % 2 == 0 ? 1 + int((std::int64_t(i) * 7919 + rows - 10) % rows) : 0;
        if (!timed(folder, row, rows, i, ms))
            return false;
    }
    return true;
}

} // namespace

std::optional<AccdbFigures> measureAccdb(int rows, int runs, const QString& password) {
    AccdbFigures out;
    BenchFolder plain;
    std::vector<double> plainMs;
    if (!plain.create(rows, QString(), kAccdb) || !lookUps(plain, rows, runs, plainMs))
        return std::nullopt;
    out.plain = median(plainMs);

    BenchFolder encrypted;
    std::vector<double> first, rest;
    if (!encrypted.create(rows, password, kAccdb) || !timed(encrypted, rows / 2, rows, 0, first) ||
        !lookUps(encrypted, rows, runs, rest))
        return std::nullopt;
    out.firstEncrypted = first.front();
    out.encrypted = median(rest);

    // A wrong password: the window shows nothing, and only the first scan pays the derivation.
    QFile key(encrypted.path() + QStringLiteral("/QEL.key"));
    if (!key.open(QIODevice::WriteOnly | QIODevice::Truncate) || key.write("yanlış parola\n") < 0) {
        std::fprintf(stderr, "cannot write QEL.key\n");
        return std::nullopt;
    }
    key.close();
    std::vector<double> wrong;
    for (int i = 0; i < std::max(runs, 2); ++i) {
        QElapsedTimer timer;
        timer.start();
        const std::optional<LookupAnswer> answer = runLookup(encrypted.path(), generatedBarcode(1));
        wrong.push_back(double(timer.nsecsElapsed()) / 1e6);
        if (answer) {
            std::fprintf(stderr, "accdb look-up with a wrong password did not fail\n");
            return std::nullopt;
        }
    }
    out.wrongFirst = wrong.front();
    out.wrongNext = median(std::vector<double>(wrong.begin() + 1, wrong.end()));
    std::printf("%7d rows, accdb indexed: look-up %.3f ms, encrypted %.3f ms (medians of %d), the first "
                "encrypted one %.3f ms; a wrong password: the first scan %.3f ms, the next ones %.3f ms\n",
                rows, out.plain, out.encrypted, runs, out.firstEncrypted, out.wrongFirst, out.wrongNext);
    return out;
}
