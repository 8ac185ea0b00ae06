#include "lookuprun.h"

#include "ayarlarkayit.h"
#include "database.h"

std::optional<LookupAnswer> runLookup(const QString& programFolder, const QString& barcode) {
    const QString location = ayarlarkayit::ReadSetting(QStringLiteral("ayar"), QStringLiteral("ip"),
                                                       programFolder + QStringLiteral("/QEL.dll"));
    const platform::PasswordSetting key =
        platform::readPasswordSetting(programFolder + QStringLiteral("/QEL.key"));
    if (key.state != platform::PasswordSetting::State::Ok)
        return std::nullopt;

    platform::Connection connection;
    connection.setConnectionString(
        QStringLiteral("Provider = Microsoft.jet.oledb.4.0; Data Source = ") +
        platform::quoteConnectionValue(location) +
        QStringLiteral(";Persist Security Info=False;Jet OLEDB:Database Password=") +
        platform::quoteConnectionValue(key.password));
    connection.setProperty(QStringLiteral("Jet OLEDB:Database Password"), key.password);
    if (!connection.open())
        return std::nullopt;

    platform::Recordset rows;
    std::optional<LookupAnswer> answer;
    if (rows.open({QStringLiteral("urunler"), QStringLiteral("barkod"), barcode.trimmed()}, connection) &&
        rows.eof() == false) {
        const std::optional<platform::FieldValue> urun = rows.field(QStringLiteral("urun"));
        const std::optional<platform::FieldValue> satis = rows.field(QStringLiteral("satis"));
        if (urun && satis)
            answer = LookupAnswer{urun->text, satis->exact};
    }
    rows.close();
    connection.close();
    return answer;
}
