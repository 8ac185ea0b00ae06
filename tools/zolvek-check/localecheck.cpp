/*
 * Reports how the window will show a sample price and, if that is not the Turkish way, builds the
 * advice from where the deciding setting was found.
 */
#include "localecheck.h"

#include "kiosklocale.h"

#include <QLocale>

namespace zolvek::check {

namespace {

const QString kioskSettings = QStringLiteral("/etc/default/zolvek");

} // namespace

void checkPriceFormat(Report& report, const CheckContext& context) {
    report.heading(QStringLiteral("Fiyat biçimi"));
    const KioskLocale kiosk = kioskLocale(context.windowUser);
    const QString text = QStringLiteral("Pencerenin yerel ayarı %1 (%2): 12000,5 fiyatı \"%3\" görünür.")
                             .arg(kiosk.name, kiosk.source, samplePrice(kiosk.locale()));
    if (showsTurkishPrices(kiosk.locale())) {
        report.ok(text);
    } else {
        QString fix = QStringLiteral("%1 dosyasına LANG=tr_TR.UTF-8 yazın").arg(kioskSettings);
        // LC_ALL and LC_NUMERIC outrank LANG, so writing LANG alone would not help while one is
        // set. LC_ALL in the kiosk's own file must go, whereas a LANG there is simply replaced.
        if (!kiosk.variable.isEmpty() && (kiosk.file != kioskSettings || kiosk.variable != QLatin1String("LANG")))
            fix += QStringLiteral(", %1 dosyasındaki %2= ayarını kaldırın").arg(kiosk.file, kiosk.variable);
        report.warning(text + QStringLiteral(" Türkçe ayarla \"12.000,50\" görünürdü."),
                       fix + QStringLiteral("; sonra pencereyi yeniden başlatın."));
    }
    report.detail(QStringLiteral("Bu oturumun yerel ayarı %1 (pencereyi etkilemez).").arg(QLocale::system().name()));
}

} // namespace zolvek::check
