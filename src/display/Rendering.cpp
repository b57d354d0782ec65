// Rendering: construction, the off-screen surfaces and their primitives, and
// the hand-over of the picture to the window.
#include "display/Rendering.h"
#include "display/DisplayMemory.h"
#include "platform/Prefault.h"
#include "forms_inline/FormsInline.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace mv {

// Composes the terminal picture in sourceDC_ and keeps what lies behind the text in backDC_ or,
// while no form is drawn, as a single colour in backFill_. Connect has to run before buildbitmap,
// which reaches the form code through links_. Once buildbitmap has made the surfaces, the drawing
// calls paint into sourceDC_ and add the touched area to pictureChanged_, which TakeChangedPicture
// hands out and empties. Without a source surface they draw nothing.
Rendering::Rendering(Platform& platform) : platform_(platform)
{
    static const char* const kFaces[8] = {"morvex1", "morvex2", "morvex3", "morvex4",
                                          "mvline1", "mvline2", "mvline3", "mvline4"};
    for (int i = 0; i < 8; ++i) termFontTable_[i] = std::string(kFaces[i]) + '\0';
    // The line face of a size sits four places after its text face, so entries 1 and 5 are the
    // same size.
    termFontName_ = termFontTable_[1];
    lineFontName_ = termFontTable_[5];
    termFontFace_ = std::string(32, ' ');
    InitControls();
}

Rendering::~Rendering() = default;

void Rendering::Connect(const Links& links)
{
    links_ = links;
}

uint32_t Rendering::ToQRgb(int color)
{
    const uint32_t c = static_cast<uint32_t>(color);
    // Red and blue change places and the alpha byte is set: 0x00C0FF (red 255, green 192, blue 0)
    // becomes 0xFFFFC000.
    return 0xFF000000u | ((c & 0xFFu) << 16) | (c & 0xFF00u) | ((c >> 16) & 0xFFu);
}

int Rendering::RoundHalfEven(double x)
{
    // 2.5 gives 2 and 3.5 gives 4.
    return static_cast<int>(std::nearbyint(x));  // the default rounding mode rounds halves to even
}

// ---------------------------------------------------------------- surfaces

void Rendering::buildbitmap()
{
    // A QImage with a zero side is null, so at least one pixel is kept each way.
    const int w = std::max(1, terminalWindow_.Width);
    const int h = std::max(1, terminalWindow_.Height);
    sourceDC_ = QImage(w, h, QImage::Format_RGB32);
    PrefaultForWriting(sourceDC_.bits(), static_cast<size_t>(sourceDC_.sizeInBytes()));
    const bool forms = Forms().ModeOn();
    // Without a form the background is plain: its picture waits until a
    // form or a restore needs it.
    backDC_ = forms ? QImage(w, std::max(h, formBitmapHeight_), QImage::Format_RGB32) : QImage();
    // -1 matches no colour, so a back picture drawn by a form is painted over at the first plain
    // copybacktosource.
    backFill_ = -1;
    changefont(termFontFace_);  // the font of the new source surface
    if (forms) {
        // The form drawn in the terminal window: a new back picture starts
        // white and the form script draws into it.
        backDC_.fill(0xFFFFFFFFu);
        links_.formPicture->buildbackform();
    }
    // Without a form this fills the new picture with the colour last given to drawbox.
    copybacktosource(brushColor_);
    ++buildCount_;
    CopyPictureToWindow();
}

void Rendering::killbitmap()
{
    sourceDC_ = QImage();
    backDC_ = QImage();
    backFill_ = -1;
}

void Rendering::EnsureBackPicture()
{
    if (!backDC_.isNull() || sourceDC_.isNull()) return;
    backDC_ = QImage(sourceDC_.size(), QImage::Format_RGB32);
    if (backFill_ >= 0) backDC_.fill(ToQRgb(backFill_));
}

void Rendering::copybacktosource(int desiredcolor)
{
    if (sourceDC_.isNull()) return;
    InlineFormsPaint& f = Forms();
    if (backDC_.isNull() && !f.ModeOn()) {
        // The plain background straight into the picture.
        sourceDC_.fill(ToQRgb(desiredcolor));
        backFill_ = desiredcolor;
        PictureChanged(sourceDC_.rect());
        return;
    }
    EnsureBackPicture();
    if (!f.ModeOn() && backFill_ != desiredcolor) {
        backDC_.fill(ToQRgb(desiredcolor));
        backFill_ = desiredcolor;  // nothing else draws into BackDC
    }
    int top = 0;
    // The back picture can be taller than the window. With 2432 back rows and 400 window rows, top
    // stays within 0 to 2032, so the copy below never reads past the last row.
    if (backDC_.height() > sourceDC_.height()) top = std::clamp(f.FormPixelTop(), 0, backDC_.height() - sourceDC_.height());
    const qsizetype bytes = sourceDC_.bytesPerLine();
    for (int y = 0; y < sourceDC_.height(); ++y)
        std::memcpy(sourceDC_.scanLine(y), backDC_.constScanLine(y + top), static_cast<size_t>(bytes));
    PictureChanged(sourceDC_.rect());
}

void Rendering::RestoreFromBack(int x, int y, int w, int h)
{
    if (sourceDC_.isNull() || w <= 0 || h <= 0) return;
    const QRect area = QRect(x, y, w, h).intersected(sourceDC_.rect());
    if (area.isEmpty()) return;
    // A known plain colour is filled in directly, which avoids creating a back picture just to
    // copy one colour out of it.
    if (backDC_.isNull() && !Forms().ModeOn() && backFill_ >= 0) {
        PictureChanged(area);
        const uint32_t px = ToQRgb(backFill_);
        for (int yy = area.top(); yy <= area.bottom(); ++yy)
            std::fill_n(reinterpret_cast<uint32_t*>(sourceDC_.scanLine(yy)) + area.left(), area.width(), px);
        return;
    }
    EnsureBackPicture();
    if (backDC_.isNull()) return;
    const int formTop = Forms().FormPixelTop();
    PictureChanged(area);
    for (int yy = area.top(); yy <= area.bottom(); ++yy) {
        const int by = yy + formTop;
        // The form's offset is not clamped here as it is in copybacktosource; rows that fall
        // outside the back picture keep their present pixels.
        if (by < 0 || by >= backDC_.height()) continue;
        std::memcpy(reinterpret_cast<uint32_t*>(sourceDC_.scanLine(yy)) + area.left(),
                    reinterpret_cast<const uint32_t*>(backDC_.constScanLine(by)) + area.left(),
                    static_cast<size_t>(area.width()) * 4);
    }
}

void Rendering::drawbox(int X, int Y, int dx, int dy, int desiredcolor)
{
    // Noted before the early returns, so even an empty box, or one drawn without a surface, sets
    // the colour the next buildbitmap uses.
    brushColor_ = desiredcolor;
    if (sourceDC_.isNull() || dx <= 0 || dy <= 0) return;
    const QRect area = QRect(X, Y, dx, dy).intersected(sourceDC_.rect());
    if (area.isEmpty()) return;
    PictureChanged(area);
    const uint32_t px = ToQRgb(desiredcolor);
    for (int yy = area.top(); yy <= area.bottom(); ++yy) {
        uint32_t* line = reinterpret_cast<uint32_t*>(sourceDC_.scanLine(yy)) + area.left();
        std::fill_n(line, area.width(), px);
    }
}

void Rendering::drawtext(const std::string& textline, int X, int Y, int textcolor)
{
    if (sourceDC_.isNull()) return;
    if (!face_) face_ = &glyphs_.Get(termFontFace_);
    // The cap of 65536 glyphs keeps the width product below within an int.
    const int glyphs = static_cast<int>(std::min<std::size_t>(textline.size(), 1 << 16));
    PictureChanged(QRect(X, Y, glyphs * face_->cellW, face_->cellH).intersected(sourceDC_.rect()));
    DrawGlyphs(sourceDC_, *face_, textline, X, Y, ToQRgb(textcolor) & 0x00FFFFFFu);
}

void Rendering::changefont(const std::string& desiredfont)
{
    std::string lower = GlyphAtlasCache::CleanFace(desiredfont);
    for (char& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    // The test is on the lower-case name: mvline1 contains mvl and gives 1, morvex2 gives 0.
    lineFontActive_ = lower.find("mvl") != std::string::npos ? 1 : 0;
    face_ = &glyphs_.Get(desiredfont);
    termFontFace_ = desiredfont;
    // Pads with blanks or cuts to 32 characters: morvex2 with its NUL is 8 characters, so 24
    // blanks follow. This comes last because buildbitmap passes termFontFace_ itself as
    // desiredfont.
    termFontFace_.resize(32, ' ');
}

void Rendering::TerminalWindow_Paint()
{
    CopyPictureToWindow();
}

void Rendering::RequestFullRepaint()
{
    links_.mem->MarkScreenChanged();
    links_.mem->MarkAllRowsChanged();
    RequestRepaint();
}

// Only marks the rows; unlike RequestFullRepaint it asks for no repaint.
void Rendering::Form_Paint()
{
    links_.mem->MarkScreenChanged();
    links_.mem->MarkAllRowsChanged();
}

QRect Rendering::TakeChangedPicture()
{
    // The area is one bounding rectangle: boxes 8 wide at x 0 and x 72 on the same row give a
    // single area 80 wide, including the untouched middle.
    const QRect changed = pictureChanged_;
    pictureChanged_ = QRect();
    return changed;
}

void Rendering::CopyPictureToWindow()
{
    ++windowCopies_;
    View().WindowUpdated();
}

InlineFormsPaint& Rendering::Forms()
{
    // Made on first use and then kept, so makeFormsPaint must be set by then; calling an empty
    // std::function throws.
    if (!forms_) forms_ = links_.makeFormsPaint();
    return *forms_;
}

void Rendering::FocusTerminal()
{
    ++focusRequests_;
    View().FocusTerminal();
}

} // namespace mv
