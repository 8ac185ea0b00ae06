/*
 * Judges by the first characters alone, without touching the disk: "C:" and "C:\x" pass, "C:x" and
 * "Ç:\x" do not.
 */
#include "windowspath.h"

namespace zolvek {

bool looksLikeWindowsPath(const QString& value) {
    const bool drive = value.size() >= 2 && value[0].isLetter() && value[0].unicode() < 0x80 && value[1] == u':' &&
                       (value.size() == 2 || value[2] == u'\\' || value[2] == u'/');
    return drive || value.startsWith(QLatin1String("\\\\")) || value.startsWith(QLatin1String("//"));
}

} // namespace zolvek
