/*
 * Translates the look-up's stage into a text for the report and into the checker's own Stage,
 * using one switch for each. The two must cover the same stages.
 */
#include "lookupstage.h"

namespace zolvek::check {

QString stageText(lookup::Stage stage) {
    switch (stage) {
    case lookup::Stage::None:
        return QString();
    case lookup::Stage::SettingsFile:
        return QStringLiteral("ayar dosyası QEL.dll (yok ya da [ayar] ip değeri yok)");
    case lookup::Stage::DatabaseOpen:
        return QStringLiteral("veritabanı açılamadı ya da okunamadı");
    case lookup::Stage::Password:
        return QStringLiteral("parola (QEL.key yok, geri çevrildi ya da yanlış)");
    case lookup::Stage::TableOrColumn:
        return QStringLiteral("urunler tablosu ya da barkod, urun, satis sütunu yok");
    }
    // There is no default case, so compilers can warn when a new stage lacks one.
    return QString();
}

Stage exitStage(lookup::Stage stage) {
    switch (stage) {
    case lookup::Stage::None:
        return Stage::None;
    case lookup::Stage::SettingsFile:
        return Stage::SettingsFile;
    case lookup::Stage::DatabaseOpen:
        return Stage::Database;
    case lookup::Stage::Password:
        return Stage::Password;
    case lookup::Stage::TableOrColumn:
        return Stage::TableOrColumn;
    }
    // A stage without a case counts as a database failure, not as success.
    return Stage::Database;
}

} // namespace zolvek::check
