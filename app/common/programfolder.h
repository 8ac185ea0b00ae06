#pragma once

#include <QString>

namespace zolvek {

// The folder that holds the running executable, links resolved, without a trailing separator
// (unless it is the root folder).
QString programFolder();

// Joins a tail written with Windows separators ("\slayt\1.jpg") to a folder, using this
// system's separator and adding none when the folder already ends in one.
QString programPath(const QString& folder, const QString& windowsTail);

} // namespace zolvek
