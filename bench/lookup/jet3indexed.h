#pragma once

// The indexed look-up on Access 97 files of 100 000 and 1 000 000 rows, beside the Jet 4.0 ones:
// the same found and not-found barcodes, through the index zolvek-mkdb writes on barkod.

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

// Runs `runs` indexed look-ups on a generated table of `rows` rows written with mkdbOptions;
// their times in milliseconds, or nullopt when one failed or answered wrong.
using IndexedLookups =
    std::function<std::optional<std::vector<double>>(int rows, int runs, const QStringList& mkdbOptions)>;

// Prints a line per size and returns the figures "jet3_idx_100k=… jet3_idx_1m=…", or nullopt.
std::optional<QString> jet3IndexedFigures(const IndexedLookups& lookups);
