// The picture, grid and purge commands of the form script.
#include "forms/CacheName.h"
#include "forms/FormScript.h"
#include "forms/ScriptText.h"
#include "forms/SizeTable.h"

#include <QFile>
#include <QImageReader>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace mv::forms {

namespace {

// Opens a file of the cache folder for reading, never through a link.
int OpenCacheFile(const std::string& folder, const std::string& name)
{
    const int dirFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0) return -1;
    // O_NOFOLLOW makes the open fail when the name itself is a symbolic link, and O_NONBLOCK keeps
    // it from waiting on a pipe that has no writer.
    const int fd = ::openat(dirFd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    ::close(dirFd);
    if (fd < 0) return -1;
    struct stat st{};
    // The type is asked of the open descriptor, so the answer is about the very file that will be
    // read.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Returns a null image when the file is not found, cannot be opened or cannot be decoded; CmdImage
// tests for that one result.
QImage LoadPicture(const std::string& folder, const std::string& token)
{
    const auto name = FindCacheFile(folder, token);
    if (!name) return {};
    const int fd = OpenCacheFile(folder, *name);
    if (fd < 0) return {};
    QFile file;
    // AutoCloseHandle passes fd to the QFile, which closes it when it goes out of scope; a failed
    // open leaves the closing to this branch.
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return {};
    }
    QImageReader reader(&file);
    QImage picture = reader.read();
    if (picture.isNull()) return {};
    // CmdImage reads the scan lines as 32-bit QRgb values, so the format must be fixed here.
    return picture.convertToFormat(QImage::Format_RGB32);
}

} // namespace

// Draws a cached picture on the background layer: position and file name first, then option words
// in whatever order until the text runs out. The picture is stretched by nearest-pixel sampling
// into a clipped part, which is then copied plainly or with a key colour.
void FormScript::CmdImage(std::string rest)
{
    float xFactor = scaleFactor_, yFactor = scaleFactor_, sizeFactor = scaleFactor_;
    std::int32_t maskX = -1, maskY = -1;
    std::int32_t x = 0, y = 0;
    ScaledToken(rest, x);
    ScaledToken(rest, y);
    const std::string file = NextToken(rest);
    const QImage picture = LoadPicture(cacheFolder_, file);
    do {
        const std::string word = NextToken(rest);
        if (word == "XSIZE") xFactor = static_cast<float>(scaleFactor_ * NumberOf(NextToken(rest)));
        else if (word == "YSIZE") yFactor = static_cast<float>(scaleFactor_ * NumberOf(NextToken(rest)));
        else if (word == "SIZE") sizeFactor = static_cast<float>(scaleFactor_ * NumberOf(NextToken(rest)));
        else if (word == "MASK") {
            ScaledToken(rest, maskX);
            ScaledToken(rest, maskY);
        }
    } while (!rest.empty());
    // SIZE overrides XSIZE and YSIZE wherever it stands in the command. "SIZE 1" equals the plain
    // scale factor and so leaves the other two in force.
    if (sizeFactor != scaleFactor_) xFactor = yFactor = sizeFactor;

    DrawingLayer& bg = layers_.background;
    // A picture that cannot be loaded draws nothing.
    if (picture.isNull() || !bg.Exists()) return;
    const std::int64_t w = picture.width(), h = picture.height();
    // The stretched size in pixels. A size for which WholeOf has no value ends in Fail(), while
    // one of zero or less just draws nothing.
    const auto W = WholeOf(static_cast<double>(w) * xFactor + 0.5);
    const auto H = WholeOf(static_cast<double>(h) * yFactor + 0.5);
    if (!W || !H) {
        Fail();
        return;
    }
    if (*W <= 0 || *H <= 0) return;
    // Only the part of the stretched picture that lies on the layer is made.
    const std::int64_t cx1 = std::max<std::int64_t>(x, 0), cy1 = std::max<std::int64_t>(y, 0);
    // x is widened before the width is added, so the sum cannot overflow 32 bits. With x = -10, a
    // stretched width of 50 and a layer 30 wide, columns 0 to 30 (exclusive) are made, starting at
    // stretched column 10.
    const std::int64_t cx2 = std::min<std::int64_t>(std::int64_t(x) + *W, bg.image.width());
    const std::int64_t cy2 = std::min<std::int64_t>(std::int64_t(y) + *H, bg.image.height());
    if (cx1 >= cx2 || cy1 >= cy2) return;
    QImage part(static_cast<int>(cx2 - cx1), static_cast<int>(cy2 - cy1), QImage::Format_RGB32);
    // bits() detaches the layer's image from copies that share its pixels, and gives null if there
    // is no memory for that.
    if (part.isNull() || !bg.image.bits()) return;
    for (std::int64_t ly = cy1; ly < cy2; ++ly) {
        // Integer division picks the source row: with h = 10 and *H = 20, rows 0 and 1 read row 0
        // and row 19 reads row 9. As ly - y stays below *H, the result stays below h.
        const std::int64_t sy = (ly - y) * h / *H;
        const auto* in = reinterpret_cast<const QRgb*>(picture.constScanLine(static_cast<int>(sy)));
        auto* out = reinterpret_cast<QRgb*>(part.scanLine(static_cast<int>(ly - cy1)));
        for (std::int64_t lx = cx1; lx < cx2; ++lx) out[lx - cx1] = in[(lx - x) * w / *W];
    }
    // The key colour is the picture's own pixel at the mask point; a point
    // outside the picture gives none.
    if (maskX > 0 && maskX < w && maskY >= 0 && maskY < h) {
        // The sampling copies pixels without blending, so a key colour read from the unstretched
        // picture recurs exactly in the stretched part.
        TransparentCopy(bg.image, cx1, cy1, part.width(), part.height(), part,
                        ColourOf(picture.pixel(maskX, maskY)));
        return;
    }
    // The clipping above keeps the rows and columns inside the layer, so no bounds are tested
    // here.
    for (int row = 0; row < part.height(); ++row)
        std::copy_n(reinterpret_cast<const QRgb*>(part.constScanLine(row)), part.width(),
                    reinterpret_cast<QRgb*>(bg.image.scanLine(static_cast<int>(cy1) + row)) + cx1);
}

// Takes pairs of a file token and a time stamp, and deletes the cache file if it was last written
// before the stamp. Does nothing while purgeEnabled_ is off.
void FormScript::CmdPurge(std::string rest)
{
    while (purgeEnabled_ && !rest.empty()) {
        // Both tokens are taken before the tests below, so a skipped file leaves the next pair
        // aligned.
        const std::string token = NextToken(rest);
        const double stamp = NumberOf(NextToken(rest));
        const auto name = FindCacheFile(cacheFolder_, token);
        if (!name) continue;
        const int dirFd = ::open(cacheFolder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dirFd < 0) continue;
        const int fd = ::openat(dirFd, name->c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        struct stat opened{}, named{};
        // unlinkat works by name, whereas the time comes from the open file. Comparing inode and
        // device makes sure that the name still stands for that file and has not become a link or
        // another file.
        if (fd >= 0 && ::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) &&
            ::fstatat(dirFd, name->c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
            named.st_ino == opened.st_ino && named.st_dev == opened.st_dev) {
            std::tm local{};
            const std::time_t mtime = opened.st_mtime;
            if (::localtime_r(&mtime, &local)) {
                // Local time as one number, year first and minutes last, so that later times
                // compare greater. Day 5 at 13:07 adds 50000 + 1300 + 7 = 51307. A double holds
                // such twelve-digit numbers exactly.
                const double written = (local.tm_year + 1900) * 1e8 + (local.tm_mon + 1) * 1e6 +
                                       local.tm_mday * 1e4 + local.tm_hour * 1e2 + local.tm_min;
                // A file written in the same minute as the stamp stays.
                if (written < stamp) ::unlinkat(dirFd, name->c_str(), 0);
            }
        }
        if (fd >= 0) ::close(fd);
        ::close(dirFd);
    }
}

// Compares what the grid's drawing depends on. The label flag, position and text colour are left
// out because they are results of drawing. A new input to the drawing needs a field here, or a
// stale grid will be taken for a repeat.
bool FormScript::GridMark::SameGrid(const GridMark& o) const
{
    return picture == o.picture && layerWidth == o.layerWidth && layerHeight == o.layerHeight &&
           dotsX == o.dotsX && dotsY == o.dotsY && pixelRatio == o.pixelRatio &&
           backgroundWidth == o.backgroundWidth && backgroundHeight == o.backgroundHeight &&
           designWidth == o.designWidth && designHeight == o.designHeight && scaleFactor == o.scaleFactor &&
           charWidth == o.charWidth && charHeight == o.charHeight && font == o.font && textAlign == o.textAlign;
}

// Draws fine lines at every 10 design units and stronger, labelled ones at every 100. The pen
// state is set even without a layer; pixels change only when `draw` holds, which both lambdas
// test.
void FormScript::CmdGrid()
{
    state_.PenColor = 0xC0C0C0;
    state_.PenWidth = 1;
    state_.PenStyle = PenSolid;
    DrawingLayer& bg = layers_.background;
    const std::int64_t BW = layers_.BackgroundWidth, BH = layers_.BackgroundHeight;
    const double sf = scaleFactor_;
    if (bg.Exists()) {
        // The font must be set before the mark is made, since the mark includes it.
        bg.font = layers_.StepFont();
        bg.fontEscapement = 0;
        bg.hasBrush = false;
        SelectPen(bg, PenSolid, 1, 0xC0C0C0);
    }
    // A grid asked for again on the very picture the last one left is there
    // already (a host may send hundreds in a row, and the window interprets
    // the form again at each resize): its pixels are left alone and only the
    // layer's state is set as drawing it would set it.
    GridMark mark;
    // cacheKey changes when the image is modified, so other drawing on the layer since the last
    // grid makes the marks differ.
    if (bg.Exists())
        mark = {.picture = bg.image.cacheKey(), .layerWidth = bg.image.width(), .layerHeight = bg.image.height(),
                .dotsX = bg.image.dotsPerMeterX(), .dotsY = bg.image.dotsPerMeterY(),
                .pixelRatio = bg.image.devicePixelRatio(), .backgroundWidth = BW, .backgroundHeight = BH,
                .designWidth = designWidth_, .designHeight = designHeight_, .scaleFactor = scaleFactor_,
                .charWidth = charWidth_, .charHeight = charHeight_, .font = bg.font, .textAlign = bg.textAlign};
    const bool repeat = bg.Exists() && lastGrid_ && lastGrid_->SameGrid(mark);
    const bool draw = bg.Exists() && !repeat;
    auto line = [&](std::int64_t x1, std::int64_t y1, std::int64_t x2, std::int64_t y2) {
        if (draw) DrawLine(bg.image, x1, y1, x2, y2, PenSolid, 1, state_.PenColor);
    };
    // The fine grid is one colour: its columns go in one walk down the layer.
    if (draw) {
        std::vector<std::int64_t> columns;
        for (std::int64_t i = 10; i <= designWidth_; i += 10)
            if (const auto x = ScaledOf(static_cast<double>(i), scaleFactor_)) columns.push_back(*x);
        DrawVerticalLines(bg.image, columns, 0, BH, state_.PenColor);
        // Fine rows lie one pixel above the scaled place: i = 10 at scale 1 gives row 9.
        for (std::int64_t i = 10; i <= designHeight_; i += 10)
            if (const auto y = WholeOf(static_cast<double>(i) * sf - 1)) line(0, *y, BW, *y);
    }

    // The lambdas read the pen colour when called, so this change must come after the fine grid.
    state_.PenColor = 0x8080FF;
    if (bg.Exists()) bg.penColour = state_.PenColor;
    // The last strong line: a design width of 640 gives 600 before scaling.
    const std::int64_t maxX = ScaledOf(static_cast<double>(designWidth_ / 100 * 100), scaleFactor_).value_or(0);
    const std::int64_t maxY = ScaledOf(static_cast<double>(designHeight_ / 100 * 100), scaleFactor_).value_or(0);
    const std::int64_t cw = charWidth_, ch = charHeight_;
    auto label = [&](const std::string& text, std::int64_t cpX, std::int64_t cpY, std::int64_t x,
                     std::int64_t y, Colour colour) {
        if (!draw) return;
        bg.currentX = cpX;
        bg.currentY = cpY;
        layers_.DrawTextOnBitmap("background", text, x, y, colour);
        // Remembers that text was drawn, so a repeat knows it has a text position and colour to
        // put back.
        mark.labelled = true;
    };
    for (std::int64_t i = 100; i <= designWidth_; i += 100) {
        const std::int64_t x = ScaledOf(static_cast<double>(i), scaleFactor_).value_or(0);
        line(x, 0, x, BH);
        // Lines too close to the last one get no label. At scale 1 with cells 8 wide and maxX 600
        // the limit is 588, so 500 is labelled and 600 is not.
        if (static_cast<double>(i) * sf < static_cast<double>(maxX) - 1.5 * static_cast<double>(cw)) {
            const std::int64_t lx = WholeOf(static_cast<double>(x) - 1.5 * static_cast<double>(cw)).value_or(0);
            const std::string text = std::to_string(i);
            label(text, lx, ch, lx, ch / 4, 0);
            label(text, lx, maxY - ch / 4, lx, maxY - ch, 0);
        }
    }
    Log(DebugCategory::Routines, "status", " ");
    for (std::int64_t i = 100; i <= designHeight_; i += 100) {
        const std::int64_t y = ScaledOf(static_cast<double>(i), scaleFactor_).value_or(0);
        line(0, y, BW, y);
        if (static_cast<double>(i) * sf < static_cast<double>(maxY) - 2.0 * static_cast<double>(ch)) {
            const std::string text = std::to_string(i);
            label(text, cw, y - ch / 4, cw, y - ch, state_.PenColor);
            // Leaves room for the digits and one cell more before the last line: "100" with cells
            // 8 wide starts 32 pixels left of maxX.
            const std::int64_t x2 = maxX - static_cast<std::int64_t>(text.size() + 1) * cw;
            label(text, x2, y - ch / 4, x2, y - ch, state_.PenColor);
        }
    }
    if (repeat) {
        // The labels were skipped this time, so the position and colour they would have left come
        // from the last grid. A grid without labels changed neither.
        if (lastGrid_->labelled) {
            bg.currentX = lastGrid_->currentX;
            bg.currentY = lastGrid_->currentY;
            bg.textColour = lastGrid_->textColour;
        }
    } else if (draw) {
        mark.currentX = bg.currentX;
        mark.currentY = bg.currentY;
        mark.textColour = bg.textColour;
        // Drawing has changed the key taken earlier; the finished picture's key is the one that
        // the next request must match.
        mark.picture = bg.image.cacheKey();
        lastGrid_ = mark;
    } else {
        lastGrid_.reset();
    }
    ApplyScriptFont();
}

} // namespace mv::forms
