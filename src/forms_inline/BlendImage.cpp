// Image blending with a key colour.

#include "forms_inline/BlendImage.h"

#include <algorithm>
#include <cstdint>

namespace mv {

// Composes image and its background in place, so that both end with the same colours wherever the
// rectangle lies inside dest. Both are first brought to a 32-bit layout, which lets the loop treat
// a scan line as an array of words; a picture in another format is replaced by its converted copy.
// Nothing is touched when either picture is null or the size is not positive.
void BlendImage(QImage& dest, int X, int Y, int Width, int Height, QImage& image, int KeyX, int KeyY,
                int Transparency)
{
    if (dest.isNull() || image.isNull() || Width <= 0 || Height <= 0) return;
    if (image.format() != QImage::Format_RGB32 && image.format() != QImage::Format_ARGB32)
        image = image.convertToFormat(QImage::Format_RGB32);
    if (dest.format() != QImage::Format_RGB32 && dest.format() != QImage::Format_ARGB32)
        dest = dest.convertToFormat(QImage::Format_RGB32);
    const int w = std::min(Width, image.width());
    const int h = std::min(Height, image.height());
    const int t = std::clamp(Transparency, 0, 100);

    bool haveKey = KeyX >= 1 && KeyX <= w && KeyY >= 1 && KeyY <= h;
    std::uint32_t key = 0;
    // Read before the loop, which overwrites image. The 1-based position becomes 0-based, and the
    // top byte is masked off so that alpha plays no part in the match.
    if (haveKey)
        key = reinterpret_cast<const std::uint32_t*>(image.constScanLine(KeyY - 1))[KeyX - 1] & 0xFFFFFFu;

    for (int row = 0; row < h; ++row) {
        const int dy = Y + row;
        const bool destRow = dy >= 0 && dy < dest.height();
        auto* img = reinterpret_cast<std::uint32_t*>(image.scanLine(row));
        std::uint32_t* back = destRow ? reinterpret_cast<std::uint32_t*>(dest.scanLine(dy)) : nullptr;
        for (int col = 0; col < w; ++col) {
            const int dx = X + col;
            if (!back || dx < 0 || dx >= dest.width()) continue;  // nothing beneath to show or mix
            const std::uint32_t ip = img[col], bp = back[dx];
            std::uint32_t out = ip;
            if (haveKey && (ip & 0xFFFFFFu) == key) {
                out = (ip & 0xFF000000u) | (bp & 0xFFFFFFu);
            } else if (t >= 1) {
                out = ip & 0xFF000000u;
                for (int shift = 0; shift <= 16; shift += 8) {
                    const int a = static_cast<int>((ip >> shift) & 0xFFu);
                    const int b = static_cast<int>((bp >> shift) & 0xFFu);
                    // Integer mix, rounded down: a = 200, b = 100 and t = 25 give (15000 + 2500) /
                    // 100 = 175.
                    out |= static_cast<std::uint32_t>((a * (100 - t) + b * t) / 100) << shift;
                }
            }
            img[col] = out;
            // Each picture keeps its own top byte; only the colour is shared.
            back[dx] = (bp & 0xFF000000u) | (out & 0xFFFFFFu);
        }
    }
}

} // namespace mv
