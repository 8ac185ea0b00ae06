#include "codepage.h"
#include "codepagefile.h"
#include "profile.h"
#include "profileformat.h"
#include "regularfile.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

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

// Whether the folder of the file refuses a new file (the temporary one that replaces it) to us.
bool folderTakesNoNewFile(const QFileInfo& info) {
    const QByteArray folder = QFile::encodeName(QFileInfo(info.canonicalFilePath()).absolutePath());
    return ::faccessat(AT_FDCWD, folder.constData(), W_OK, AT_EACCESS) != 0 &&
           (errno == EACCES || errno == EPERM);
}

// Rewrites the file itself, as a folder that takes no new file leaves as the only way: owner,
// permissions and links stay as they are. It is not atomic: the file is emptied, then written in
// one go and synced, and a crash between the two leaves it short or empty.
bool writeInPlace(const QString& path, const QByteArray& bytes) {
    const RegularFile file = RegularFile::openForWriting(path);
    if (file.state() != RegularFile::State::Open || ::ftruncate(file.descriptor(), 0) != 0)
        return false;
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n =
            ::write(file.descriptor(), bytes.constData() + done, static_cast<size_t>(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += n;
    }
    return ::fsync(file.descriptor()) == 0;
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
        std::optional<DecodedFile> decoded = readDecodedFile(path, maxProfileFileBytes);
        if (!decoded)
            return false; // an unreadable file is not to be replaced by one holding only this value
        current = std::move(*decoded);
    }

    const QString text = withValue(current.text, sectionText, keyText, storedForm(valueText));
    if (info.exists() && text == current.text)
        return true;
    const QByteArray bytes =
        byteOrderMark(current.encoding).toByteArray() + encodeText(text, current.encoding);
    if (bytes.size() > maxProfileFileBytes)
        return false; // it would read as missing from then on
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly))
        return info.exists() && folderTakesNoNewFile(info) && writeInPlace(path, bytes);
    if (out.write(bytes) != bytes.size())
        return false;
    return out.commit();
}

} // namespace platform
