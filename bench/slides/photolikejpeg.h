#pragma once

#include <QSize>
#include <QString>

// Writes a JPEG with gradients, soft shapes and fine grain, so that its entropy-coded data is
// about as dense as a camera photo's (a solid colour would decode unrealistically fast).
bool writePhotoLikeJpeg(const QString& path, QSize size);
