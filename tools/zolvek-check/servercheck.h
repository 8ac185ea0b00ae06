#pragma once

#include "checkcontext.h"
#include "passwordsetting.h"
#include "report.h"

#include <QString>
#include <optional>

namespace zolvek::check {

// The database server ip= names by URL: reachable, which server and version, whether the
// connection is encrypted, the password accepted, urunler and its columns with their types,
// whether barkod is found through an index, and how long one look-up takes. Gives a barcode
// for the window's own trial look-up, or nullopt when the checks above failed.
// ip= as the check may print it: a password written into a server URL (user:secret@, or a
// password= option) replaced by ****. Anything else as it stands.
QString shownLocation(const QString& location);

std::optional<QString> checkServer(Report& report, const CheckContext& context, const QString& location,
                                   const platform::PasswordSetting& password);

} // namespace zolvek::check
