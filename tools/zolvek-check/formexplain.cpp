/*
 * Turns the result of a finished barcode look-up into Turkish lines for the installer.
 * explainOtherForm chooses by the form the look-up ended on and hands weighed labels to
 * explainWeighed, which goes from mask and key to weight and then price. explainUnusableMasks
 * needs no look-up result, because it reads the masks from the settings file itself. Nothing is
 * kept between calls.
 */
#include "formexplain.h"

#include "printable.h"
#include "weighedlabel.h"

#include <QLocale>

namespace zolvek::check {

namespace {

QString foundText(const lookup::LookupReport& report) {
    return report.found ? QStringLiteral("bulundu") : QStringLiteral("bulunamadı");
}

// Dereferences report.weighed without a test, so the caller must make sure it is set, as
// explainOtherForm does.
void explainWeighed(const lookup::LookupReport& report, QTextStream& out) {
    const lookup::WeighedLabel& label = *report.weighed;
    const QLocale locale;
    out << QStringLiteral("Terazi etiketi: [terazi] maske%1=%2 ile eşleşti (denetim hanesi doğru).\n")
               .arg(label.mask)
               .arg(label.pattern);
    out << QStringLiteral("Ürün barkodu %1 olarak arandı (%2): %3.\n")
               .arg(label.key,
                    label.keyIsCodeOnly
                        ? QStringLiteral("anahtar%1=kod: yalnızca U haneleri").arg(label.mask)
                        : QStringLiteral("maskenin baştaki rakamları ve U haneleri"),
                    foundText(report));
    if (label.grams)
        out << QStringLiteral("Ağırlık: %1 g = %2\n").arg(*label.grams).arg(lookup::weightText(*label.grams, locale));
    // The weight above comes from the label alone, but the price lines below speak of a product
    // that was found, so a miss ends here.
    if (!report.found)
        return;
    // The order matters: a price printed in the label wins over one worked out from the weight. A
    // label with neither kuruş nor grams gets no price line.
    if (label.kurus) {
        out << QStringLiteral("Fiyat etiketin içinde: %1 kuruş = %2; tablodaki fiyat kullanılmaz.\n")
                   .arg(*label.kurus)
                   .arg(lookup::formatKurus(*label.kurus, locale));
    } else if (label.grams && report.weighedPrice) {
        const lookup::WeighedPrice& price = *report.weighedPrice;
        // For example, 39,90 per kilogram × 1250 g is exactly 49,875, which the rounding described
        // in this text turns into 49,88.
        out << QStringLiteral("Fiyat: kilogram fiyatı %1 × %2 = %3; kasa gibi kuruşa yuvarlandı (yarım kuruş "
                              "sıfırdan uzağa): %4. Hesap ondalık hanelerle tam yapılır, kayan noktayla değil.\n")
                   .arg(price.unitPrice, lookup::weightText(*label.grams, locale), price.exact, price.shown);
    } else if (label.grams) {
        out << QStringLiteral("Fiyat: ürünün satis değeri sayı değil ya da boş; pencere 0,00 gösterir.\n");
    }
}

} // namespace

void explainUnusableMasks(const QString& settingsFile, QTextStream& out) {
    for (const lookup::MaskSetting& mask : lookup::readMaskSettings(settingsFile)) {
        const QString problem = lookup::maskProblem(mask.pattern, mask.keySetting);
        // An empty problem means the mask is usable, so it gets no line. Pattern and problem go in
        // through one arg call, so a %3 inside the pattern is not taken for a placeholder.
        if (!problem.isEmpty())
            out << QStringLiteral("UYARI: [terazi] maske%1=%2 kullanılmıyor: %3.\n")
                       .arg(mask.number)
                       .arg(printable(mask.pattern), problem);
    }
}

void explainOtherForm(const lookup::LookupReport& report, QTextStream& out) {
    switch (report.form) {
    case lookup::BarcodeForm::Scanned:
        return;
    // A UPC-A number gets its EAN-13 form from a 0 in front: 012345678905 becomes 0012345678905.
    case lookup::BarcodeForm::Ean13:
        out << QStringLiteral("Barkod tabloda yok; aynı numara 13 haneli EAN-13 olarak (%1) arandı: %2. "
                              "Kapatmak için QEL.dll [ayar] upcean=0.\n")
                   .arg(report.key, foundText(report));
        return;
    case lookup::BarcodeForm::UpcA:
        out << QStringLiteral("Barkod tabloda yok; aynı numara baştaki 0 olmadan 12 haneli UPC-A olarak (%1) "
                              "arandı: %2. Kapatmak için QEL.dll [ayar] upcean=0.\n")
                   .arg(report.key, foundText(report));
        return;
    case lookup::BarcodeForm::Weighed:
        if (report.weighed)
            explainWeighed(report, out);
        return;
    }
}

} // namespace zolvek::check
