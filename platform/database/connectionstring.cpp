/*
 * Splits a connection string into a table of attributes, and quotes values so that they survive
 * that split. The parser loop holds the grammar while the scanner moves a single position forward:
 * a key leaves it just past the '=', a value leaves it at the ';' or the end, and the next round
 * skips that ';'. One malformed attribute discards those read before it.
 */
#include "connectionstring.h"

namespace platform {

namespace {

class Scanner {
public:
    explicit Scanner(const QString& text) : s(text) {}

    bool atEnd() const { return i >= s.size(); }
    QChar peek() const { return s.at(i); }
    // False past the end, so looking ahead needs no bounds check first.
    bool peekIs(QChar c, qsizetype ahead = 0) const { return i + ahead < s.size() && s.at(i + ahead) == c; }
    void skip(qsizetype n = 1) { i += n; }
    void skipBlanks() {
        while (!atEnd() && peek().isSpace())
            ++i;
    }

    // Up to the '=' that ends the key; nullopt when the attribute has none. The text is taken in
    // one piece (a key rarely holds "=="), not a character at a time.
    std::optional<QString> key() {
        const qsizetype start = i;
        bool doubled = false;
        while (!atEnd() && peek() != QLatin1Char(';')) {
            if (peek() == QLatin1Char('=')) {
                if (!peekIs(QLatin1Char('='), 1)) {
                    QString out = QStringView(s).sliced(start, i - start).trimmed().toString();
                    skip();
                    if (doubled)
                        out.replace(QLatin1String("=="), QLatin1String("="));
                    return out;
                }
                // In "a==b=c" the pair is stepped over as one, the single '=' ends the key, and
                // the slice a==b becomes a=b.
                doubled = true;
                skip();
            }
            skip();
        }
        return std::nullopt;
    }

    // A quoted value; the opening quote is the current character.
    std::optional<QString> quotedValue() {
        const QChar quote = peek();
        skip();
        const qsizetype start = i;
        bool doubled = false;
        while (!atEnd()) {
            if (peek() == quote) {
                // A quote followed by its like is content, so the slice holds this quote only in
                // pairs and the replacement halves them: "a""b" gives a"b.
                if (!peekIs(quote, 1)) {
                    QString out = s.mid(start, i - start);
                    skip();
                    if (doubled)
                        out.replace(QString(2, quote), QString(quote));
                    return out;
                }
                doubled = true;
                skip();
            }
            skip();
        }
        return std::nullopt;
    }

    QString plainValue() {
        const qsizetype start = i;
        while (!atEnd() && peek() != QLatin1Char(';'))
            ++i;
        return QStringView(s).sliced(start, i - start).trimmed().toString();
    }

private:
    // Held by reference, so the text must outlive the scanner.
    const QString& s;
    qsizetype i = 0;
};

bool isQuote(QChar c) {
    return c == QLatin1Char('"') || c == QLatin1Char('\'');
}

} // namespace

std::optional<QHash<QString, QString>> parseConnectionString(const QString& text) {
    QHash<QString, QString> attributes;
    Scanner in(text);
    for (;;) {
        in.skipBlanks();
        if (in.atEnd())
            return attributes;
        if (in.peekIs(QLatin1Char(';'))) {
            in.skip();
            continue;
        }
        const std::optional<QString> key = in.key();
        if (!key || key->isEmpty())
            return std::nullopt;
        // Without this, a blank between '=' and a quote would make the value a plain one, cut at
        // the first ';' inside the quotes.
        in.skipBlanks();
        QString value;
        if (!in.atEnd() && isQuote(in.peek())) {
            const std::optional<QString> quoted = in.quotedValue();
            if (!quoted)
                return std::nullopt;
            value = *quoted;
            in.skipBlanks();
            if (!in.atEnd() && !in.peekIs(QLatin1Char(';')))
                return std::nullopt;
        } else {
            // An empty value is kept: "a=;" stores a with an empty string.
            value = in.plainValue();
        }
        attributes.insert(std::move(*key).toLower(), std::move(value));
    }
}

QString quoteConnectionValue(const QString& value) {
    QString doubled = value;
    doubled.replace(QLatin1String("\""), QLatin1String("\"\""));
    return QLatin1Char('"') + doubled + QLatin1Char('"');
}

} // namespace platform
