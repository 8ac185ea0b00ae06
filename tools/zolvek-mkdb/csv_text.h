#pragma once

// The text of a CSV file as spreadsheets save it: UTF-8 with or without a byte order mark, or
// the Turkish Windows code page 1254 (or UTF-16 with its mark). A file that is UTF-8 in part is
// refused rather than read with its letters garbled.

#include <QByteArray>
#include <QString>

struct CsvText {
    QString text;
    QString error; // empty on success; names the line
};

CsvText decodeCsvText(const QByteArray& bytes);
