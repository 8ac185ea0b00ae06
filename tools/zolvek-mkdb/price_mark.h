#pragma once

// Prices as spreadsheets write them into CSV files: with ',' as decimal mark and '.' between
// groups of three digits (Turkish settings: 12.000,50 or 12000,50), or with '.' as decimal mark
// and ',' between groups (12000.50, 12,000.50). One file uses one of the two throughout; which
// one is decided from the prices that only one of them can read.

#include "csv_reader.h"

#include <QString>
#include <optional>
#include <variant>

enum class DecimalMark { Detect, Dot, Comma };

// The price written with mark as decimal mark, in the C form parseCurrency and parseDouble read
// ("-12000.50"); nullopt when it is not a number written so. Blanks around it are dropped.
std::optional<QString> pricePlainForm(const QString& text, DecimalMark mark);

// The mark every price of the records uses (field column of each record after the first, the
// header); a refusal naming the line and the column when the prices disagree, or when every one
// of them reads both ways and some would read as different amounts.
std::variant<DecimalMark, QString> decideDecimalMark(const QList<CsvRecord>& records, qsizetype column,
                                                     const QString& columnName);
