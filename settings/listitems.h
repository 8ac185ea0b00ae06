#pragma once

// Free-format items of a list file. Commas and line ends (CR LF, a lone CR or a lone LF)
// separate items, spaces in front of an item are skipped, an item that begins with a double
// quote runs to the next double quote (commas and line ends inside belong to it, what follows
// the closing quote up to the next separator is dropped), and any other item runs up to the next
// separator, exactly as it stands: no item is taken for a number, a date or anything but text.
// A separator directly after a separator gives an empty item; the line end after the last line
// gives none.

#include <QStringList>
#include <QStringView>

namespace ayarlarkayit {

// The items up to the first malformed one: a quote that is never closed ends the reading.
QStringList parseListItems(QStringView text);

} // namespace ayarlarkayit
