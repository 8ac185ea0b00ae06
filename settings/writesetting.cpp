#include "ayarlarkayit.h"
#include "profile.h"

namespace ayarlarkayit {

void WriteSetting(const QString& section, const QString& key, const QString& value, const QString& file) {
    // The routine's success flag is of no use to callers, who are never told of a failed write.
    static_cast<void>(
        platform::WritePrivateProfileStringA(section.toUtf8().constData(), key.toUtf8().constData(),
                                             value.toUtf8().constData(), file.toUtf8().constData()));
}

} // namespace ayarlarkayit
