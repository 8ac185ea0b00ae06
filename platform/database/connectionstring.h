#pragma once

// OLE DB connection strings: "key=value" attributes separated by ';'.

#include <QHash>
#include <QString>
#include <optional>

namespace platform {

// Parses text the way OLE DB does: keys are case-insensitive (returned in lower case), blanks
// around keys and values are dropped, a value wrapped in '"' or '\'' may hold ';' and '=' and
// keeps its blanks, a quote inside it is doubled, and "==" in a key stands for '='. Empty
// attributes (";;") are skipped; a repeated key keeps its last value. nullopt: malformed text
// (an attribute without '=', an empty key, an unterminated quote, text after a closing quote).
std::optional<QHash<QString, QString>> parseConnectionString(const QString& text);

// Quotes a value for a connection string the OLE DB way: wrapped in double quotes, inner
// double quotes doubled, so that no ';' or '=' inside it can start another attribute.
QString quoteConnectionValue(const QString& value);

} // namespace platform
