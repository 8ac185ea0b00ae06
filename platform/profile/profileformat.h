#pragma once

// The profile format as the profile routines read it: section lines "[name]", key lines
// "name=value", everything else (comments, blank lines, lines without '=') ignored. Blanks and
// tabs around names and values do not count, names match without regard to letter case, and
// CR LF, LF and a lone CR all end a line.

#include <QString>
#include <QStringView>

namespace platform {

// A profile file larger than this is refused, read as missing and never rewritten. Windows 9x
// would not even use one above 64 KiB, and a shop's file holds a line or two; reading 1 MiB
// stays a matter of milliseconds, where a file left to grow (or a device under its name) could
// hold the caller for seconds and take gigabytes of memory at every read.
inline constexpr qint64 maxProfileFileBytes = 1024 * 1024;

struct ProfileLine {
    enum class Kind { Other, Section, Key };
    Kind kind = Kind::Other;
    QStringView name;         // Section, Key: without surrounding blanks
    qsizetype valueBegin = 0; // Key: after '=' and the blanks that follow it
    qsizetype valueEnd = 0;   // Key: before trailing blanks
    qsizetype contentEnd = 0; // end of the line without its line end
    qsizetype next = 0;       // start of the following line
};

// The line of text that starts at begin.
ProfileLine parseProfileLine(QStringView text, qsizetype begin);

// Where a value is, or where it would go, in a profile text.
struct ProfileLocation {
    bool sectionFound = false;
    bool keyFound = false;
    ProfileLine key;           // keyFound: the first key line of that name in the section
    ProfileLine lastOfSection; // sectionFound: its last key line, else its section line
};

// The first section of that name, and the first key of that name in it.
ProfileLocation locateProfileValue(QStringView text, QStringView section, QStringView key);

// The value of a key line, with one pair of matching quotes (" or ') around it removed.
QStringView profileValue(QStringView text, const ProfileLine& key);

// The first line end of the text, CR LF when it has none.
QString profileLineEnd(QStringView text);

} // namespace platform
