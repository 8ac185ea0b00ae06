#include "fonts.h"

#include "twips.h"

#include <QFontDatabase>
#include <QStringList>

namespace zolvek::window {

void loadFallbackFonts() {
    static bool loaded = false;
    if (loaded)
        return;
    loaded = true;
    for (const char* file : {"tahoma.ttf", "tahomabd.ttf", "ms_sans_serif.ttf"})
        QFontDatabase::addApplicationFont(QStringLiteral("/usr/share/wine/fonts/") + QLatin1String(file));
}

QString resolvedFamily(const QString& designFamily) {
    QStringList candidates{designFamily};
    if (designFamily == QLatin1String("Arial"))
        candidates << QStringLiteral("Liberation Sans");
    else if (designFamily == QLatin1String("Calibri"))
        candidates << QStringLiteral("Carlito");
    candidates << QStringLiteral("DejaVu Sans");

    const QStringList installed = QFontDatabase::families();
    for (const QString& family : candidates) {
        if (installed.contains(family, Qt::CaseInsensitive))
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
