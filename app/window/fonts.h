#pragma once

// The layout's fonts, bold, with metric-compatible stand-ins where a named font is missing:
// Liberation Sans for Arial, Carlito for Calibri, the fonts-wine files for Tahoma and
// MS Sans Serif (which fontconfig does not see), and DejaVu Sans as the last resort.

#include <QFont>
#include <QString>

namespace zolvek::window {

// Registers the fonts-wine Tahoma and MS Sans Serif files with the application, once, when they
// are present. Needs the application object.
void loadFallbackFonts();

// The installed family that stands for a family of the layout.
QString resolvedFamily(const QString& designFamily);

// A bold font of the layout at its design size (pixels at 96 dots per inch).
QFont designFont(const QString& designFamily, double points);

} // namespace zolvek::window
