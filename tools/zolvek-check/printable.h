#pragma once

// Text from a server, a file or the settings, made safe to print on a terminal: what could end a
// line, move the cursor, change colours or turn text around is shown as an escape instead of
// acting. A server (or whoever answers in its place) cannot print a line of its own, such as
// "tamam … şifreli", in the check's output.

#include <QString>

namespace zolvek::check {

// Control characters (C0, DEL, C1), line and paragraph separators and the bidirectional
// controls become \xNN or \u{NNNN}; everything else, Turkish letters included, stays as it is.
QString printable(const QString& text);

} // namespace zolvek::check
