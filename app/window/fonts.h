#pragma once

// The layout's fonts, bold, each drawn by an installed scalable face with a real bold; where the
// named font is missing, by a stand-in of its widths: Liberation Sans for Arial and MS Sans
// Serif, Carlito for Calibri, DejaVu Sans Condensed for Tahoma, and DejaVu Sans as the last
// resort.

#include <QFont>
#include <QString>

namespace zolvek::window {

// The installed scalable family that stands for a family of the layout.
QString resolvedFamily(const QString& designFamily);

// A bold font of the layout at its design size (pixels at 96 dots per inch).
QFont designFont(const QString& designFamily, double points);

} // namespace zolvek::window
