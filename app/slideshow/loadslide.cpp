#include "slidepicture.h"
#include "slideshow.h"

#include <QLabel>
#include <QPixmap>
#include <QScreen>
#include <cmath>

namespace zolvek::slideshow {

namespace {

// The size in device pixels that the label stretches its picture to. Before the window is
// first shown the label has not taken its final size yet; the window then fills its screen.
QSize shownSize(const QLabel& label) {
    QSize size = label.size();
    if ((!label.window()->isVisible() || size.isEmpty()) && label.screen())
        size = label.screen()->size();
    const qreal ratio = label.devicePixelRatioF();
    return QSize(static_cast<int>(std::lround(size.width() * ratio)),
                 static_cast<int>(std::lround(size.height() * ratio)));
}

} // namespace

bool loadSlide(QLabel* slaytresmi, const QString& path) {
    SlidePicture picture = readSlidePicture(path, shownSize(*slaytresmi));
    if (picture.error != SlidePictureError::None)
        return false;
    QPixmap pixmap = QPixmap::fromImage(std::move(picture.image));
    pixmap.setDevicePixelRatio(slaytresmi->devicePixelRatioF());
    slaytresmi->setPixmap(pixmap);
    return true;
}

} // namespace zolvek::slideshow
