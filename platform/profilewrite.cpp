#include "codepage.h"
#include "codepagefile.h"
#include "profile.h"
#include "profileformat.h"

#include <QFileInfo>
#include <QSaveFile>

namespace platform {

namespace {

bool hasLineEnd(QStringView s) {
    return s.contains(u'\r') || s.contains(u'\n');
}

// Names and values that would end up as more than the one line they belong to, or as a
// different kind of line, are refused rather than written.
bool storable(QStringView section, QStringView key, QStringView value) {
    const QStringView keyStart = key.trimmed();
    return !hasLineEnd(section) && !section.contains(u']') && !hasLineEnd(key) && !key.contains(u'=') &&
           !keyStart.startsWith(u'[') && !keyStart.startsWith(u';') && !hasLineEnd(value);
}

// The value as it goes into its line: quoted when reading would otherwise take off its outer
// blanks or a pair of quotes, so that it reads back exactly as given.
QString storedForm(const QString& value) {
    const auto blank = [](QChar c) { return c == u' ' || c == u'\t'; };
    const bool outerBlank = !value.isEmpty() && (blank(value.front()) || blank(value.back()));
    const bool outerQuotes = value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') &&
                             value.back() == value.front();
    return outerBlank || outerQuotes ? u'"' + value + u'"' : value;
}

// The text with the value stored: replaced in its line, added after the section's last key, or
// added with a new section at the end.
QString withValue(const QString& text, const QString& section, const QString& key, const QString& value) {
    const ProfileLocation where = locateProfileValue(text, section, key);
    if (where.keyFound)
        return text.left(where.key.valueBegin) + value + text.mid(where.key.contentEnd);

    const QString lineEnd = profileLineEnd(text);
    const QString keyLine = key + u'=' + value + lineEnd;
    if (where.sectionFound) {
        const ProfileLine& after = where.lastOfSection;
        const QString before = text.left(after.next) + (after.next == after.contentEnd ? lineEnd : QString());
        return before + keyLine + text.mid(after.next);
    }
    QString result = text;
    if (!result.isEmpty() && !result.endsWith(u'\n') && !result.endsWith(u'\r'))
        result += lineEnd;
    return result + u'[' + section + u']' + lineEnd + keyLine;
}

// A file that nobody may write to is read-only, for its owner too: this is what the read-only
// attribute of the files' home system means.
bool readOnly(const QFileInfo& info) {
    constexpr QFileDevice::Permissions anyWrite =
        QFileDevice::WriteOwner | QFileDevice::WriteGroup | QFileDevice::WriteOther;
    return !info.isWritable() || !(info.permissions() & anyWrite);
}

} // namespace

bool WritePrivateProfileStringA(const char* section, const char* key, const char* value, const char* file) {
    if (section == nullptr || key == nullptr || value == nullptr || file == nullptr)
        return false;
    const QString path = QString::fromUtf8(file);
    const QString sectionText = QString::fromUtf8(section);
    const QString keyText = QString::fromUtf8(key);
    const QString valueText = QString::fromUtf8(value);
    if (path.isEmpty() || !storable(sectionText, keyText, valueText))
        return false;

    DecodedFile current;
    const QFileInfo info(path);
    if (info.exists()) {
        if (!info.isFile() || readOnly(info))
            return false;
        std::optional<DecodedFile> decoded = readDecodedFile(path);
        if (!decoded)
            return false; // an unreadable file is not to be replaced by one holding only this value
        current = std::move(*decoded);
    }

    const QString text = withValue(current.text, sectionText, keyText, storedForm(valueText));
    if (info.exists() && text == current.text)
        return true;
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    const QByteArray bytes =
        byteOrderMark(current.encoding).toByteArray() + encodeText(text, current.encoding);
    if (out.write(bytes) != bytes.size())
        return false;
    return out.commit();
}

} // namespace platform
