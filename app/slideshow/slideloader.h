#pragma once

// Slides decoded away from the window's thread: a large picture (a 31-megapixel photo of 90 MB
// takes a few hundred milliseconds to read and scale) would otherwise hold up the scan that
// arrives meanwhile. One decode at a time, on a thread of low priority; a slide asked for while
// one is decoding waits, and a later one takes its place. Each picture is put on the control on
// the window's thread once it is ready.

#include "slidepicture.h"

#include <QFutureWatcher>
#include <QObject>
#include <QString>
#include <QThreadPool>
#include <optional>

class QLabel;

namespace zolvek::slideshow {

class SlideLoader : public QObject {
    Q_OBJECT
public:
    explicit SlideLoader(QLabel* slaytresmi, QObject* parent = nullptr);
    ~SlideLoader() override;

    // Starts decoding the picture at path; a missing or unreadable file keeps the picture on show.
    void load(const QString& path);
    // Whether a decode is running or waiting.
    bool busy() const { return !running_.isEmpty() || waiting_.has_value(); }

signals:
    // After each decode: shown is whether the picture at path is now on the control.
    void finished(const QString& path, bool shown);

private:
    void start(const QString& path);
    void decoded();

    QLabel* slaytresmi_;
    QThreadPool pool_;
    QFutureWatcher<SlidePicture> watcher_;
    QString running_;
    std::optional<QString> waiting_;
};

} // namespace zolvek::slideshow
