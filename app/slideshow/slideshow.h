#pragma once

// The idle slideshow's two tick handlers and the slide picture loading. All state lives in the
// controls passed in: the idle counter and slide number captions, the panel's visibility and the
// picture on show.

#include <QImage>
#include <QSize>
#include <QString>

class QLabel;
class QLineEdit;
class QWidget;

namespace zolvek::slideshow {

// Idle timer tick (every 1000 ms): counts the idle counter up and shows the slideshow panel once
// the count is above 10.
void idleTick(QLabel* basla, QWidget* slaytframe);

class SlideLoader;

// Slide timer tick (every 5000 ms): advances the slide number, loads that slide into the picture
// and gives the barcode box the keyboard focus (activating its window when another has it).
// With a loader the slide is decoded on its thread and shown when ready (the window's way);
// without one, before the tick returns.
void slideTick(QLabel* say, QLabel* slaytresmi, QLineEdit* zolvekbarkodu, const QString& programFolder,
               SlideLoader* loader = nullptr);

// Loads the picture file at path into the picture control, decoded straight to its size.
// Returns false, and keeps the previous picture, when the file is missing or not a readable picture.
bool loadSlide(QLabel* slaytresmi, const QString& path);

// The size in device pixels that the label stretches its picture to. Before the window is
// first shown the label has not taken its final size yet; the window then fills its screen.
QSize slideShownSize(const QLabel& label);
// Puts a decoded picture on the control, at its device pixel ratio.
void showSlidePicture(QLabel* slaytresmi, QImage image);

} // namespace zolvek::slideshow
