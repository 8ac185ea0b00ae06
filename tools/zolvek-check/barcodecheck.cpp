/*
 * Runs one barcode through the window's look-up and prints the outcome for a person at a terminal.
 * The look-up writes name and price into a TextView and returns a report; the view supplies the
 * printed labels, while the report's stage, error and detail decide which explanations follow and
 * which exit status is returned.
 */
#include "barcodecheck.h"

#include "formexplain.h"
#include "kiosklocale.h"
#include "lookupstage.h"
#include "printable.h"
#include "programfolder.h"
#include "textview.h"

#include "jet/database/database.h"

namespace zolvek::check {

int checkBarcode(const CheckContext& context, const QString& barcode, QTextStream& out) {
    if (barcode.contains(QLatin1Char(' ')))
        out << QStringLiteral(
            "UYARI: barkodda boşluk var; tarayıcı boşluk yazınca program kapanır (Boşluk tuşu gibi).\n");
    // The price as the window formats it: in the locale the kiosk starts it with.
    const KioskLocale kiosk = kioskLocale(context.windowUser);
    // This default is process-wide and reaches only QLocale objects constructed afterwards, so it
    // has to be set before runLookup formats the price. It stays in force after this function
    // returns.
    QLocale::setDefault(kiosk.locale());
    TextView view(barcode);
    const lookup::LookupReport result = lookup::runLookup(view, context.programFolder);
    out << QStringLiteral("Barkod: ") << printable(barcode) << '\n';
    out << QStringLiteral("Ad:     ") << printable(view.name) << '\n';
    out << QStringLiteral("Fiyat:  ") << printable(view.price) << '\n';
    out << QStringLiteral("Yerel ayar: %1 (%2)\n").arg(kiosk.name, kiosk.source);
    explainOtherForm(result, out);
    explainUnusableMasks(programPath(context.programFolder, QStringLiteral("\\QEL.dll")), out);
    // The stage is tested before found, so a look-up that broke off is reported as an error and
    // not as an unknown barcode.
    if (result.stage != lookup::Stage::None)
        out << QStringLiteral("HATA: pencere bu aşamada başarısız olur: %1. Ayrıntı için: zolvek-check %2\n")
                   .arg(stageText(result.stage), printable(context.programFolder));
    else if (!result.found)
        out << QStringLiteral("Bu barkodla kayıtlı ürün yok.\n");
    // The detail is substituted last, so a percent sign followed by a digit inside it is not taken
    // for a placeholder.
    if (result.error == platform::DbError::Damaged && !result.detail.isEmpty())
        out << QStringLiteral("Veritabanı bozuk: %1. sayfa (%2).\n").arg(result.page).arg(printable(result.detail));
    if (result.detail.contains(QLatin1String(jet::kChangedWhileRead)))
        out << QStringLiteral("Dosya okunurken değişti (satış programı yazıyor ya da yedek geri yükleniyor "
                              "olabilir); birkaç saniye sonra yeniden deneyin.\n");
    out.flush();
    return static_cast<int>(exitStage(result.stage));
}

} // namespace zolvek::check
