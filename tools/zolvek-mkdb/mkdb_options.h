#pragma once

// The command line of zolvek-mkdb.

#include "product_table.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>

struct MkdbOptions {
    ProductFormat format{.index = BarcodeIndex::Plain};
    bool indexChosen = false; // --index given: an index that cannot be written is an error
    jet::FileFormat version = jet::FileFormat::Jet4;
    std::uint16_t codePage = 1254; // Jet 3 text
    QString password;              // from --password or the first line of --password-file
    bool encode = false;
    bool compressText = false;
    std::optional<std::uint64_t> generate; // rows to generate instead of reading a CSV
    QString input;                         // the CSV, unless generating
    // The CSV header's names for barkod, urun and satis, matched in any case, Turkish letters or not.
    QStringList columnNames{QStringLiteral("barkod"), QStringLiteral("urun"), QStringLiteral("satis")};
    QString output;
    bool help = false;
};

struct MkdbCommandLine {
    MkdbOptions options;
    QString error; // empty on success
};

MkdbCommandLine parseMkdbCommandLine(const QStringList& arguments);

QString mkdbUsage();
