#pragma once

// The reference for indexed look-ups: the same rows in an SQLite file with an index on barkod,
// each look-up opening the file, running one bound query and closing it again.

#include <QString>
#include <QTemporaryDir>
#include <utility>
#include <optional>
#include <vector>

class SqliteReference {
public:
    // Writes rows generated rows; false with a message on standard error when it fails.
    bool create(int rows);
    // Timings in milliseconds of runs look-ups, found and not found in turn; nullopt with a
    // message on standard error when one fails or answers wrong.
    std::optional<std::vector<double>> lookups(int runs) const;
    // The SQLite file written.
    QString path() const { return dir.filePath(QStringLiteral("urunler.sqlite")); }
    // One look-up of barcode in the file at path, timed: the milliseconds and the name found
    // (empty for none); nullopt when it failed.
    static std::optional<std::pair<double, QString>> timedLookup(const QString& path, const QString& barcode);

private:
    QTemporaryDir dir;
    int rows_ = 0;
};
