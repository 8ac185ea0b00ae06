#include "leadingnumber.h"
#include "numbertext.h"
#include "programfolder.h"
#include "slideloader.h"
#include "slideshow.h"

#include <QLabel>
#include <QLineEdit>
#include <cmath>

namespace zolvek::slideshow {

void slideTick(QLabel* say, QLabel* slaytresmi, QLineEdit* zolvekbarkodu, const QString& programFolder,
               SlideLoader* loader) {
    // Advance the slide number, wrapping from 10 (or anything above) to 1.
    const double current = leadingNumber(say->text());
    say->setText(!std::isfinite(current) || current >= 10 ? QStringLiteral("1") : numberText(current + 1));

    // Load that slide; a missing or unreadable file keeps the picture on show.
    const QString path =
        programPath(programFolder, QStringLiteral("\\slayt\\") + say->text() + QStringLiteral(".jpg"));
    if (loader)
        loader->load(path);
    else
        loadSlide(slaytresmi, path);

    // Give the scanner's keys back to the barcode box, also when another program's window
    // took the activation.
    zolvekbarkodu->setFocus(Qt::OtherFocusReason);
    QWidget* window = zolvekbarkodu->window();
    if (!window->isActiveWindow())
        window->activateWindow();
}

} // namespace zolvek::slideshow
