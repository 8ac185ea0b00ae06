/*
 * Builds the price-check window and stops its child timers once, right after construction; a timer
 * started later would still tick.
 */
#include "windowundertest.h"

#include <QTest>
#include <QTimer>

WindowUnderTest::WindowUnderTest(const QString& programFolder)
    : window_(std::make_unique<zolvek::window::PriceCheckWindow>(programFolder, [this] { ended = true; })) {
    for (QTimer* timer : window_->findChildren<QTimer*>())
        timer->stop();
}

bool WindowUnderTest::show(QSize size) {
    window_->resize(size);
    window_->show();
    return QTest::qWaitForWindowActive(window_.get());
}
