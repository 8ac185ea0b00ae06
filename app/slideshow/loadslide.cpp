#include "slidepicture.h"
#include "slideshow.h"

#include <QLabel>
#include <QPixmap>
#include <QScreen>
#include <cmath>

namespace zolvek::slideshow {

QSize slideShownSize(const QLabel& label) {
    QSize size = label.size();
    if ((!label.window()->isVisible() || size.isEmpty()) && label.screen())
        size = label.screen()->size();
    const qreal ratio = label.devicePixelRatioF();
    return QSize(static_cast<int>(std::lround(size.width() * ratio)),
                 static_cast<int>(std::lround(size.height() * ratio)));
}

void showSlidePicture(QLabel* slaytresmi, QImage image) {
    QPixmap pixmap = QPixmap::fromImage(std::move(image));
    pixmap.setDevicePixelRatio(slaytresmi->devicePixelRatioF());
    slaytresmi->setPixmap(pixmap);
}

bool loadSlide(QLabel* slaytresmi, const QString& path) {
    SlidePicture picture = readSlidePicture(path, slideShownSize(*slaytresmi));
    if (picture.error != SlidePictureError::None)
        return false;
    showSlidePicture(slaytresmi, std::move(picture.image));
    return true;
}

} // namespace zolvek::slideshow
