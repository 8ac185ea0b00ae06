/*
 * Decides whether a query text may be prepared, and readies it for the server's dialect. The
 * checks run on a masked copy in which literals, quoted names and comments can no longer be
 * mistaken for SQL words or signs. That copy keeps every character's position, so an index found
 * in it cuts the original text at the same place. The result's column names are checked
 * separately, once they are known.
 */
#include "shopquery.h"

#include <QRegularExpression>
#include <QStringList>

namespace platform {

namespace {

// '$' counts as part of a word, so the "$1" in a$1 belongs to a name and is not taken for a
// parameter.
bool isWordChar(QChar c) {
    return c.isLetterOrNumber() || c == u'_' || c == u'$';
}

// The text with every comment blanked out and every literal and quoted name filled with a
// mark that is neither blank nor word (same length), so that what is left is the statement's
// own words and signs. nullopt: a literal or comment left open.
std::optional<QString> blankQuoted(const QString& text, SqlDialect dialect, QString& error) {
    QString out = text;
    const qsizetype n = text.size();
    auto fill = [&](qsizetype from, qsizetype to, char16_t with) {
        for (qsizetype i = from; i < to && i < n; ++i)
            out[i] = with;
    };
    auto blank = [&](qsizetype from, qsizetype to) { fill(from, to, u' '); };
    // The mark still separates words, as a blank would, but is not trimmed as space at the end of
    // the statement.
    auto mark = [&](qsizetype from, qsizetype to) { fill(from, to, u'\x01'); };
    qsizetype i = 0;
    while (i < n) {
        const QChar c = text[i];
        const QChar next = i + 1 < n ? text[i + 1] : QChar();
        if (c == u'-' && next == u'-') {
            qsizetype end = text.indexOf(u'\n', i);
            // A line comment may end with the text instead of a line end; only an open block
            // comment is an error.
            end = end < 0 ? n : end;
            blank(i, end);
            i = end;
            continue;
        }
        if (c == u'#' && dialect == SqlDialect::MariaDb) {
            qsizetype end = text.indexOf(u'\n', i);
            end = end < 0 ? n : end;
            blank(i, end);
            i = end;
            continue;
        }
        if (c == u'/' && next == u'*') {
            const qsizetype end = text.indexOf(QStringLiteral("*/"), i + 2);
            if (end < 0) {
                error = QStringLiteral("kapanmamış /* açıklama");
                return std::nullopt;
            }
            blank(i, end + 2);
            i = end + 2;
            continue;
        }
        if (c == u'$' && dialect == SqlDialect::PostgreSql) {
            // $tag$ ... $tag$; "$1" and the like are PostgreSQL's own parameters, refused.
            qsizetype j = i + 1;
            while (j < n && (text[j].isLetterOrNumber() || text[j] == u'_'))
                ++j;
            // Either "$$" or a tag that does not start with a digit opens a literal; for "$1$" the
            // test fails and the parameter check below refuses it.
            if (j < n && text[j] == u'$' && (j == i + 1 || !text[i + 1].isDigit())) {
                const QString tag = text.mid(i, j - i + 1);
                const qsizetype end = text.indexOf(tag, j + 1);
                if (end < 0) {
                    error = QStringLiteral("kapanmamış %1 metni").arg(tag);
                    return std::nullopt;
                }
                mark(i, end + tag.size());
                i = end + tag.size();
                continue;
            }
            if (i + 1 < n && text[i + 1].isDigit() && (i == 0 || !isWordChar(text[i - 1]))) {
                error = QStringLiteral("$1 gibi numaralı parametre var; barkodun yerine yalnızca ? yazın");
                return std::nullopt;
            }
        }
        char16_t quote = 0;
        if (c == u'\'' || c == u'"' || (c == u'`' && dialect == SqlDialect::MariaDb))
            quote = c.unicode();
        if (quote) {
            // Backslashes escape in MariaDB's strings and in PostgreSQL's E'...'.
            const bool backslashes =
                (dialect == SqlDialect::MariaDb && quote != u'`') ||
                (dialect == SqlDialect::PostgreSql && quote == u'\'' && i > 0 &&
                 (text[i - 1] == u'E' || text[i - 1] == u'e') && (i == 1 || !isWordChar(text[i - 2])));
            // Finds the closing quote. In 'it''s' the doubled quote is stepped over as a pair, and
            // with backslashes on, so is the \' in 'it\'s'. A backslash as the last character
            // takes j past n, which ends the loop with closed still false.
            qsizetype j = i + 1;
            bool closed = false;
            while (j < n) {
                if (backslashes && text[j] == u'\\') {
                    j += 2;
                    continue;
                }
                if (text[j] == QChar(quote)) {
                    if (j + 1 < n && text[j + 1] == QChar(quote)) {
                        j += 2;
                        continue;
                    }
                    closed = true;
                    break;
                }
                ++j;
            }
            if (!closed) {
                error = QStringLiteral("kapanmamış %1 tırnağı").arg(QChar(quote));
                return std::nullopt;
            }
            mark(i, j + 1);
            i = j + 1;
            continue;
        }
        ++i;
    }
    return out;
}

} // namespace

ShopQueryCheck checkShopQuery(const QString& text, SqlDialect dialect) {
    ShopQueryCheck check;
    const std::optional<QString> bare = blankQuoted(text, dialect, check.error);
    if (!bare)
        return check;
    // One statement: a ';' only at the very end.
    qsizetype end = bare->size();
    // Comments are blanks by now, so in "SELECT ...; -- note" this trim reaches the ';'. Just one
    // ';' is dropped: with ";;" at the end the first remains and the query is refused as several
    // statements.
    while (end > 0 && bare->at(end - 1).isSpace())
        --end;
    if (end > 0 && bare->at(end - 1) == u';')
        --end;
    while (end > 0 && bare->at(end - 1).isSpace())
        --end;
    const qsizetype semicolon = bare->left(end).indexOf(u';');
    if (semicolon >= 0) {
        check.error = QStringLiteral("birden çok komut var (; işaretinden sonra başka komut)");
        return check;
    }
    // Splits at everything but word characters and '$', so brackets, commas and marks all separate
    // words, and a name such as into$x stays whole.
    const QStringList words =
        bare->left(end).split(QRegularExpression(QStringLiteral("[^\\w$]+")), Qt::SkipEmptyParts);
    const QString first = words.isEmpty() ? QString() : words.first().toUpper();
    if (first != QLatin1String("SELECT") && first != QLatin1String("WITH")) {
        check.error = QStringLiteral("sorgu SELECT ya da WITH ile başlamıyor");
        return check;
    }
    if (!words.contains(QStringLiteral("SELECT"), Qt::CaseInsensitive)) {
        check.error = QStringLiteral("sorguda SELECT yok");
        return check;
    }
    // Only reading: no statement that writes, locks rows or writes a file hides after WITH.
    for (const char* word : {"INSERT", "UPDATE", "DELETE", "MERGE", "INTO", "CALL", "EXECUTE"}) {
        // Whole words are compared: updated_at passes, a bare column named into is refused, and
        // the same name in the dialect's quotes passes because it was masked.
        if (words.contains(QLatin1String(word), Qt::CaseInsensitive)) {
            check.error =
                QStringLiteral("sorguda %1 var; yalnızca okuyan bir SELECT olmalı").arg(QLatin1String(word));
            return check;
        }
    }
    // A '?' inside a literal or comment is masked and not counted.
    const qsizetype marks = bare->left(end).count(u'?');
    if (marks != 1) {
        check.error =
            marks == 0
                ? QStringLiteral("sorguda barkodun yerini gösteren ? yok")
                : QStringLiteral("sorguda %1 tane ? var; barkod için yalnızca bir tane olmalı").arg(marks);
        return check;
    }
    // Cut from the original text, so the literals keep their content; end fits because the masked
    // copy has the same length.
    QString statement = text.left(end);
    // The place holds for "$1" too, as it starts where the '?' stood: "SELECT a FROM t WHERE k=?;"
    // gives mark 24 and a statement ending in "k=$1".
    check.mark = bare->indexOf(u'?');
    if (dialect == SqlDialect::PostgreSql)
        statement.replace(check.mark, 1, QStringLiteral("$1"));
    // Set only after all checks have passed; on every earlier return it stays nullopt and error
    // holds the reason.
    check.statement = statement;
    return check;
}

std::optional<QString> missingResultColumn(const QStringList& names) {
    // Further columns are allowed, and their order is free. When both names are missing, urun is
    // the one returned.
    for (const QString& wanted : {QStringLiteral("urun"), QStringLiteral("satis")})
        if (!names.contains(wanted, Qt::CaseInsensitive))
            return wanted;
    return std::nullopt;
}

} // namespace platform
