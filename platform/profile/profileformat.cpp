/*
 * Finds a value in a profile text without changing or copying the text. locateProfileValue walks
 * it line by line with parseProfileLine, and profileValue then cuts the value out of the line
 * found. Names are views into the text and positions count from its start, so the text must
 * outlive the results and stay unchanged while they are used.
 */
#include "profileformat.h"

namespace platform {

namespace {

bool isBlank(QChar c) {
    return c == u' ' || c == u'\t';
}
bool isLineEnd(QChar c) {
    return c == u'\r' || c == u'\n';
}

QStringView trimmedBlanks(QStringView s) {
    qsizetype begin = 0, end = s.size();
    while (begin < end && isBlank(s[begin]))
        ++begin;
    while (end > begin && isBlank(s[end - 1]))
        --end;
    return s.sliced(begin, end - begin);
}

bool sameName(QStringView a, QStringView b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

} // namespace

ProfileLine parseProfileLine(QStringView text, qsizetype begin) {
    ProfileLine line;
    qsizetype end = begin;
    while (end < text.size() && !isLineEnd(text[end]))
        ++end;
    line.contentEnd = end;
    line.next = end;
    // CR LF is taken as one line end; otherwise an empty line would appear between the two. As a
    // line end is always stepped over, next lies beyond begin for any begin inside the text.
    if (end < text.size())
        line.next = text.sliced(end).startsWith(u"\r\n") ? end + 2 : end + 1;

    const QStringView content = trimmedBlanks(text.sliced(begin, end - begin));
    if (content.startsWith(u'[')) {
        const qsizetype close = content.indexOf(u']');
        // Text after ']' is ignored. A line with '[' but no ']' stays Other, even if it contains
        // '='.
        if (close > 0) {
            line.kind = ProfileLine::Kind::Section;
            line.name = trimmedBlanks(content.sliced(1, close - 1));
        }
        return line;
    }
    if (content.startsWith(u';'))
        return line;
    // The first '=' separates, so a value may contain more of them. "Port = 5432 " at begin 0 has
    // it at 5, giving the name "Port", valueBegin 7 and valueEnd 11.
    const qsizetype equals = text.sliced(begin, end - begin).indexOf(u'=');
    if (equals < 0)
        return line;
    line.kind = ProfileLine::Kind::Key;
    line.name = trimmedBlanks(text.sliced(begin, equals));
    qsizetype valueBegin = begin + equals + 1;
    while (valueBegin < end && isBlank(text[valueBegin]))
        ++valueBegin;
    qsizetype valueEnd = end;
    while (valueEnd > valueBegin && isBlank(text[valueEnd - 1]))
        --valueEnd;
    line.valueBegin = valueBegin;
    line.valueEnd = valueEnd;
    return line;
}

ProfileLocation locateProfileValue(QStringView text, QStringView section, QStringView key) {
    ProfileLocation where;
    bool inSection = false;
    for (qsizetype at = 0; at < text.size();) {
        const ProfileLine line = parseProfileLine(text, at);
        at = line.next;
        if (line.kind == ProfileLine::Kind::Section) {
            if (inSection)
                break; // the first section of the name is the one that counts
            inSection = sameName(line.name, section);
            // The section line stands in until a key line follows, so an empty section still has a
            // place to insert after.
            if (inSection) {
                where.sectionFound = true;
                where.lastOfSection = line;
            }
        } else if (inSection && line.kind == ProfileLine::Kind::Key) {
            where.lastOfSection = line;
            if (sameName(line.name, key)) {
                where.keyFound = true;
                where.key = line;
                break;
            }
        }
    }
    return where;
}

QStringView profileValue(QStringView text, const ProfileLine& key) {
    const QStringView value = text.sliced(key.valueBegin, key.valueEnd - key.valueBegin);
    // A lone quote is too short to be a pair and stays. Blanks inside the quotes survive, as
    // trimming was done before.
    if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') &&
        value.back() == value.front())
        return value.sliced(1, value.size() - 2);
    return value;
}

QString profileLineEnd(QStringView text) {
    for (qsizetype at = 0; at < text.size(); ++at) {
        if (text[at] == u'\n')
            return QStringLiteral("\n");
        if (text[at] == u'\r')
            return text.sliced(at).startsWith(u"\r\n") ? QStringLiteral("\r\n") : QStringLiteral("\r");
    }
    return QStringLiteral("\r\n");
}

} // namespace platform
