#pragma once

// The settings module: values of profile (initialization) files, list files and window
// stacking. It holds nothing between calls; every call reads or writes its file anew.

#include <QString>

class QListWidget;
class QWidget;

namespace ayarlarkayit {

// Profile values. These need no window and no application object. Failures are not reported:
// a missing file, section or key reads as the empty text, and a write that cannot be done
// leaves things as they were.

// The value under key in section of the profile file, or the empty text. It is cut to 254 bytes
// of the file's own encoding (254 characters of a Windows-1254 or UTF-16 file, 254 bytes of a
// UTF-8 one), a character that would be cut left out.
QString ReadSetting(const QString& section, const QString& key, const QString& file);

// Stores value under key in section of the profile file; other lines stay as they are.
void WriteSetting(const QString& section, const QString& key, const QString& value, const QString& file);

// List files: one item a line, in UTF-8 or in the encoding that the file already has.

// Appends the file's items (commas and line ends separate them, "quoted" items may hold both) to
// the list box, which is not cleared first. A missing or broken file ends the loading quietly.
void ReadList(QListWidget* list, const QString& path);

// Replaces the file's content with the list box's items, each ended by CR LF. An empty list box
// leaves the file alone. A failure shows a modal message box titled "Error".
void WriteList(QListWidget* list, const QString& path);

// Window stacking: the window stays above all others, or no longer does; it is neither moved,
// resized nor hidden. Where the window system has no such state, nothing changes.
void MakeTopMost(QWidget* window);
void MakeNotTopMost(QWidget* window);

} // namespace ayarlarkayit
