/*
 * Fills a temporary SQLite file with generated products and times single look-ups by barcode
 * against it. create() must succeed before lookups(), which takes the row count from it to pick
 * barcodes inside or beyond the table and to work out the name expected. Both timing methods go
 * through lookUp(), so a timing covers opening the file, preparing, one step and closing.
 */
#include "sqlitereference.h"

#include "benchfolder.h"

#include <QElapsedTimer>
#include <cstdio>
#include <sqlite3.h>

namespace {

bool execute(sqlite3* db, const char* sql) {
    char* message = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &message) == SQLITE_OK)
        return true;
    std::fprintf(stderr, "sqlite: %s\n", message ? message : "failed");
    sqlite3_free(message);
    return false;
}

bool writeTable(const QByteArray& path, int rows) {
    sqlite3* db = nullptr;
    // One transaction holds all the inserts; without BEGIN each row would be committed on its own.
    bool ok = sqlite3_open(path.constData(), &db) == SQLITE_OK &&
              execute(db, "CREATE TABLE urunler (barkod TEXT, urun TEXT, satis REAL);"
                          "BEGIN;");
    sqlite3_stmt* insert = nullptr;
    ok = ok &&
         sqlite3_prepare_v2(db, "INSERT INTO urunler VALUES (?, ?, ?)", -1, &insert, nullptr) == SQLITE_OK;
    for (int row = 1; ok && row <= rows; ++row) {
        const QByteArray barcode = generatedBarcode(row).toUtf8();
        const QByteArray name = QStringLiteral("Ürün %1").arg(row).toUtf8();
        sqlite3_bind_text(insert, 1, barcode.constData(), int(barcode.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, 2, name.constData(), int(name.size()), SQLITE_TRANSIENT);
        sqlite3_bind_double(insert, 3, row / 100.0);
        // The statement must be reset before the next round, as SQLite refuses to bind to one that
        // is still stepped.
        ok = sqlite3_step(insert) == SQLITE_DONE && sqlite3_reset(insert) == SQLITE_OK;
    }
    // Finalized whether or not the inserts worked, since sqlite3_close refuses a connection with a
    // statement left on it.
    sqlite3_finalize(insert);
    ok = ok && execute(db, "COMMIT; CREATE INDEX barkod ON urunler (barkod);");
    sqlite3_close(db);
    return ok;
}

// One look-up as an application would do it; the name found, or an empty text for none.
std::optional<QString> lookUp(const QByteArray& path, const QByteArray& barcode) {
    sqlite3* db = nullptr;
    sqlite3_stmt* query = nullptr;
    // Stays nullopt on an error at any stage; a finished query without a row sets an empty text
    // instead.
    std::optional<QString> name;
    if (sqlite3_open_v2(path.constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK &&
        sqlite3_prepare_v2(db, "SELECT urun, satis FROM urunler WHERE barkod = ?", -1, &query, nullptr) ==
            SQLITE_OK &&
        sqlite3_bind_text(query, 1, barcode.constData(), int(barcode.size()), SQLITE_STATIC) == SQLITE_OK) {
        const int step = sqlite3_step(query);
        if (step == SQLITE_ROW)
            name = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(query, 0)));
        else if (step == SQLITE_DONE)
            name = QString();
    }
    // Both calls accept null, so a failed open or prepare needs no path of its own.
    sqlite3_finalize(query);
    sqlite3_close(db);
    return name;
}

} // namespace

bool SqliteReference::create(int rows) {
    rows_ = rows;
    return dir.isValid() && writeTable(dir.filePath(QStringLiteral("urunler.sqlite")).toLocal8Bit(), rows);
}

std::optional<std::pair<double, QString>> SqliteReference::timedLookup(const QString& path, const QString& barcode) {
    QElapsedTimer timer;
    timer.start();
    const std::optional<QString> name = lookUp(path.toLocal8Bit(), barcode.toUtf8());
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    if (!name)
        return std::nullopt;
    return std::pair{ms, *name};
}

std::optional<std::vector<double>> SqliteReference::lookups(int runs) const {
    const QByteArray path = dir.filePath(QStringLiteral("urunler.sqlite")).toLocal8Bit();
    const int rows = rows_;
    std::vector<double> ms;
    for (int i = 0; i < runs; ++i) {
        const bool found = i % 2 == 0;
        // Even turns jump about the table, odd ones go past its end: with 10000 rows, turn 0 asks
        // for row 9991, turn 1 for 10002 and turn 2 for 5829. The product is 64-bit because i *
        // 7919 would overflow an int in long runs.
        const int row = found ? 1 + int((std::int64_t(i) * 7919 + rows - 10) % rows) : rows + 1 + i;
        QElapsedTimer timer;
        timer.start();
        const std::optional<QString> name = lookUp(path, generatedBarcode(row).toUtf8());
        ms.push_back(double(timer.nsecsElapsed()) / 1e6);
        if (!name || *name != (found ? QStringLiteral("Ürün %1").arg(row) : QString())) {
            std::fprintf(stderr, "sqlite look-up of row %d gave a wrong answer\n", row);
            return std::nullopt;
        }
    }
    return ms;
}
