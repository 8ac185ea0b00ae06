/*
 * Reports on the weighed-label masks of the settings file: a warning with the remedy for a mask
 * the look-up does not use, an ok line naming the key digits for a usable one. Without masks
 * nothing is printed, not even the heading.
 */
#include "maskcheck.h"

#include "programfolder.h"
#include "weighedlabel.h"

namespace zolvek::check {

void checkWeighedMasks(Report& report, const CheckContext& context) {
    const QList<lookup::MaskSetting> masks =
        lookup::readMaskSettings(programPath(context.programFolder, QStringLiteral("\\QEL.dll")));
    if (masks.isEmpty())
        return;
    report.heading(QStringLiteral("Terazi etiketleri ([terazi])"));
    for (const lookup::MaskSetting& mask : masks) {
        const QString setting = QStringLiteral("maske%1=%2").arg(mask.number).arg(mask.pattern);
        const QString problem = lookup::maskProblem(mask.pattern, mask.keySetting);
        if (!problem.isEmpty()) {
            report.warning(QStringLiteral("%1 kullanılmıyor: %2.").arg(setting, problem),
                           QStringLiteral("maskeyi düzeltin: rakamlar, U (ürün numarası), A (gram), F (kuruş), "
                                          "sonda K (denetim hanesi); anahtar%1 ya yok ya da kod.")
                               .arg(mask.number));
            continue;
        }
        // With a mask 27UUUUUAAAAAK the product is looked up by 27 and the five U digits, or by
        // those five alone when its anahtar setting is kod.
        report.ok(QStringLiteral("%1: ürün %2 aranır.")
                      .arg(setting, mask.keySetting.isEmpty()
                                        ? QStringLiteral("maskenin baştaki rakamları ve U haneleriyle")
                                        : QStringLiteral("yalnızca U haneleriyle (anahtar%1=kod)").arg(mask.number)));
    }
}

} // namespace zolvek::check
