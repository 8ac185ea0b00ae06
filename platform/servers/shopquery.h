#pragma once

// The shop's own look-up (sorgu= in [ayar]): one SELECT, or WITH ... SELECT, with exactly one '?'
// for the barcode, whose result has the columns urun and satis. The barcode is always bound as a
// parameter; the text of the query is the installer's and never holds it.

#include <QString>
#include <QStringList>
#include <optional>

namespace platform {

// How a server reads the text: what quotes strings and names, which comments it knows.
enum class SqlDialect {
    PostgreSql, // '...' (E'...' with backslashes), "name", $tag$...$tag$, -- and /* */
    MariaDb,    // '...' and "..." with backslashes, `name`, --, # and /* */
    Firebird,   // '...', "name", -- and /* */
};

struct ShopQueryCheck {
    // The statement to prepare: the trailing ';' dropped and, for PostgreSQL, '?' written $1.
    std::optional<QString> statement;
    qsizetype mark = -1; // where the barcode's place ('?', or $1) is in statement
    QString error;       // why the query was refused, in Turkish, for the installer
};

ShopQueryCheck checkShopQuery(const QString& text, SqlDialect dialect);

// Whether the result's column names hold urun and satis, compared without case (Firebird
// returns names in capitals). The missing one's name otherwise.
std::optional<QString> missingResultColumn(const QStringList& names);

} // namespace platform
