#pragma once

// Semicolon-separated values as spreadsheets write them: '"' quotes a field, "" inside quotes is
// one quote, a quoted field may hold ';' and line breaks. Line ends may be LF or CRLF.

#include <QList>
#include <QString>

struct CsvField {
    QString text;
    bool quoted = false; // an unquoted empty field stands for null
};

struct CsvRecord {
    int line = 0; // where the record starts, from 1
    QList<CsvField> fields;
};

struct CsvParse {
    QList<CsvRecord> records; // empty lines are left out
    QString error;            // empty on success; names the line
};

CsvParse parseCsv(const QString& text);
