#pragma once

// One look-up as the window runs it for a scan: the settings read, the password setting read,
// a fresh connection opened, the query, urun and satis read, both closed.

#include <QString>
#include <optional>

struct LookupAnswer {
    QString urun;
    QString satis; // the exact value's digits, or empty when satis was not exact
};

// nullopt when any step fails or no row matches.
std::optional<LookupAnswer> runLookup(const QString& programFolder, const QString& barcode);
