#pragma once

// One look-up as the window runs it for a scan, through the window's own look-up code: the
// settings read, the password setting read, a fresh connection opened, the query, urun and
// satis read and shown, both closed.

#include <QString>
#include <optional>

struct LookupAnswer {
    bool found = false;
    QString name;  // the name label's caption
    QString price; // the price label's caption
};

// nullopt when a step failed.
std::optional<LookupAnswer> runLookup(const QString& programFolder, const QString& barcode);
