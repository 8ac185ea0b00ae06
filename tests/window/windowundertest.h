#pragma once

// A price-check window for tests: the real window over a given program folder, its timers held
// still so that no tick changes the controls between a key and the check, and Space recorded
// instead of ending the test.

#include "pricecheckwindow.h"

#include <QSize>
#include <memory>

inline constexpr QSize designSize(619, 386); // 9285 x 5790 twips at 15 twips a pixel

class WindowUnderTest {
public:
    explicit WindowUnderTest(const QString& programFolder);

    zolvek::window::PriceCheckWindow& window() { return *window_; }
    template <typename T> T* control(const char* name) const {
        return window_->findChild<T*>(QLatin1String(name));
    }
    // Sized, shown and active, with the barcode box focused by the activation handler.
    bool show(QSize size = designSize);

    bool ended = false; // Space asked to end the program

private:
    std::unique_ptr<zolvek::window::PriceCheckWindow> window_;
};
