#pragma once

#include <QByteArray>
#include <QImage>

namespace dotwren::test {

// A window capture written by xwd (true colour, 24 or 32 bits per pixel) as an image; a null image for
// anything else.
QImage readXwd(const QByteArray& bytes);

} // namespace dotwren::test
