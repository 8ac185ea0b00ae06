#pragma once

// The settings module: values of profile (initialization) files. It holds nothing between
// calls; every call reads or writes the file anew. Failures are not reported: a missing file,
// section or key reads as the empty text, and a write that cannot be done leaves things as they
// were. These functions need no window and no application object.

#include <QString>

namespace ayarlarkayit {

// The value under key in section of the profile file, at most 254 bytes of UTF-8 (a character
// that would be cut is left out), or the empty text.
QString ReadSetting(const QString& section, const QString& key, const QString& file);

// Stores value under key in section of the profile file; other lines stay as they are.
void WriteSetting(const QString& section, const QString& key, const QString& value, const QString& file);

} // namespace ayarlarkayit
