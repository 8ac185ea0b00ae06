#pragma once

// The window's look-up on Access 2007-2019 (.accdb) files of generated rows with an index on
// barkod, in clear and encrypted (agile AES-256, SHA-512), for barcodes found and not found.

#include <QString>
#include <optional>

struct AccdbFigures {
    double plain = 0;     // median, milliseconds
    double encrypted = 0; // median after the first look-up
    double firstEncrypted = 0; // the first look-up on the encrypted file: it derives the key
    double wrongFirst = 0;     // the first look-up with a wrong password in QEL.key: it derives
    double wrongNext = 0;      // median of the look-ups after it: the refusal is kept
};

// nullopt, with a message on standard error, when a file cannot be made or a look-up answers wrong.
std::optional<AccdbFigures> measureAccdb(int rows, int runs, const QString& password);
