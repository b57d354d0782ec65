#pragma once
// Draws an image onto a picture with one key colour fully transparent and
// every other pixel mixed with what lies beneath by a percentage.

#include <QImage>

namespace mv {

// Blends image (Width x Height pixels) onto dest at (X, Y). The key colour is
// the image pixel at column KeyX, row KeyY (1-based); a key pixel outside
// the image gives no key colour. Transparency is the share of the background
// in percent, held to 0..100. Afterwards image holds the composed picture;
// only the part of the rectangle inside dest is drawn.
void BlendImage(QImage& dest, int X, int Y, int Width, int Height, QImage& image, int KeyX, int KeyY,
                int Transparency);

} // namespace mv
