/*
 * Splits the text in one forward pass: each round of parseListItems takes one item, quoted or
 * plain, and then steps over the separator behind it.
 */
#include "listitems.h"

namespace ayarlarkayit {

namespace {

bool isLineEnd(QChar c) {
    return c == u'\r' || c == u'\n';
}
bool isSeparator(QChar c) {
    return c == u',' || isLineEnd(c);
}

// Past the separator at `at`, if there is one; CR LF counts as one.
qsizetype pastSeparator(QStringView text, qsizetype at) {
    // At the end of the text the position stays put, so it never runs past the size.
    if (at >= text.size())
        return at;
    if (text[at] == u'\r' && at + 1 < text.size() && text[at + 1] == u'\n')
        return at + 2;
    return at + 1;
}

} // namespace

QStringList parseListItems(QStringView text) {
    QStringList items;
    qsizetype at = 0;
    while (at < text.size()) {
        while (at < text.size() && text[at] == u' ')
            ++at;
        if (at < text.size() && text[at] == u'"') {
            const qsizetype close = text.indexOf(u'"', at + 1);
            // The unclosed item is dropped, while those gathered before it are returned.
            if (close < 0)
                return items;
            items.append(text.sliced(at + 1, close - at - 1).toString());
            at = close + 1;
            while (at < text.size() && !isSeparator(text[at]))
                ++at;
        } else {
            const qsizetype begin = at;
            while (at < text.size() && !isSeparator(text[at]))
                ++at;
            items.append(text.sliced(begin, at - begin).toString());
        }
        // For "a,,b" with CR LF the rounds start at 0, 2 and 3, giving "a", an empty item and "b";
        // the position then equals the size, 6, and the loop ends.
        at = pastSeparator(text, at);
    }
    return items;
}

} // namespace ayarlarkayit
