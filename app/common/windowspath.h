#pragma once

// Paths written as on the sales PC: C:\..., C:/..., \\SERVER\share\... and //SERVER/share/....
// This system opens none of them (a leading // is a local path here, which the callers weigh).

#include <QString>

namespace zolvek {

bool looksLikeWindowsPath(const QString& value);

} // namespace zolvek
