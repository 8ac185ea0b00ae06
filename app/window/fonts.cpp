#include "fonts.h"

#include "twips.h"

#include <QFontDatabase>
#include <QStringList>

namespace zolvek::window {

namespace {

// The faces that may draw a family of the layout, best first. fonts-wine's Tahoma is not among
// them: its bold file holds the regular outlines, and Qt's own emboldening of the regular is lost
// once glyphs are drawn as large as the barcode box's. DejaVu Sans Condensed Bold comes within
// 2 % of Tahoma Bold's widths and has its cap height. MS Sans Serif is a bitmap face of a few
// sizes without a bold; its scalable successor has Arial's widths.
QStringList candidateFamilies(const QString& designFamily) {
    QStringList candidates{designFamily};
    if (designFamily == QLatin1String("Arial") || designFamily == QLatin1String("MS Sans Serif"))
        candidates << QStringLiteral("Liberation Sans");
    else if (designFamily == QLatin1String("Calibri"))
        candidates << QStringLiteral("Carlito");
    else if (designFamily == QLatin1String("Tahoma"))
        candidates << QStringLiteral("DejaVu Sans Condensed");
    candidates << QStringLiteral("DejaVu Sans");
    return candidates;
}

} // namespace

QString resolvedFamily(const QString& designFamily) {
    const QStringList installed = QFontDatabase::families();
    for (const QString& family : candidateFamilies(designFamily)) {
        // A bitmap face draws only its own sizes and no bold, and the layout scales and is bold.
        if (installed.contains(family, Qt::CaseInsensitive) && QFontDatabase::isSmoothlyScalable(family))
            return family;
    }
    return designFamily;
}

QFont designFont(const QString& designFamily, double points) {
    QFont font(resolvedFamily(designFamily));
    font.setBold(true);
    font.setItalic(false);
    font.setUnderline(false);
    font.setPixelSize(scaledFontPixels(points, 1.0));
    return font;
}

} // namespace zolvek::window
