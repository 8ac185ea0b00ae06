#pragma once

// Prices written in the C locale: an optional '-', digits, optionally '.' and more digits.

#include "jet/write/writer.h"

#include <QString>
#include <optional>

// Exact; at most four decimals, as Currency keeps.
std::optional<jet::Currency> parseCurrency(const QString& text);
std::optional<double> parseDouble(const QString& text);
