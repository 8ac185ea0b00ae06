#include "slideloader.h"

#include "slideshow.h"

#include <QLabel>
#include <QPromise>
#include <memory>

namespace zolvek::slideshow {

SlideLoader::SlideLoader(QLabel* slaytresmi, QObject* parent) : QObject(parent), slaytresmi_(slaytresmi) {
    pool_.setMaxThreadCount(1);
    // Below the window's thread: on a PC of two cores a decode must not take a scan's turn.
    pool_.setThreadPriority(QThread::LowPriority);
    connect(&watcher_, &QFutureWatcher<SlidePicture>::finished, this, &SlideLoader::decoded);
}

SlideLoader::~SlideLoader() {
    watcher_.disconnect();
    pool_.waitForDone();
}

void SlideLoader::load(const QString& path) {
    if (!running_.isEmpty()) {
        waiting_ = path;
        return;
    }
    start(path);
}

void SlideLoader::start(const QString& path) {
    running_ = path;
    auto promise = std::make_shared<QPromise<SlidePicture>>();
    watcher_.setFuture(promise->future());
    // The size is the control's, read here on the window's thread.
    pool_.start([promise, path, size = slideShownSize(*slaytresmi_)] {
        promise->start();
        promise->addResult(readSlidePicture(path, size));
        promise->finish();
    });
}

void SlideLoader::decoded() {
    const QString path = running_;
    running_.clear();
    SlidePicture picture = watcher_.future().resultCount() > 0 ? watcher_.future().takeResult() : SlidePicture{};
    const bool shown = picture.error == SlidePictureError::None && !picture.image.isNull();
    if (shown)
        showSlidePicture(slaytresmi_, std::move(picture.image));
    if (waiting_) {
        const QString next = *waiting_;
        waiting_.reset();
        start(next);
    }
    emit finished(path, shown);
}

} // namespace zolvek::slideshow
