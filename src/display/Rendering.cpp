// Rendering: construction, the off-screen surfaces and their primitives, and
// the hand-over of the picture to the window.
#include "display/Rendering.h"
#include "platform/Prefault.h"
#include "shell/App.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace mv {

Rendering::Rendering(App& app) : app_(app)
{
    static const char* const kFaces[8] = {"morvex1", "morvex2", "morvex3", "morvex4",
                                          "mvline1", "mvline2", "mvline3", "mvline4"};
    for (int i = 0; i < 8; ++i) TermFontTable[i] = std::string(kFaces[i]) + '\0';
    TermFontName = TermFontTable[1];
    LineFontName = TermFontTable[5];
    TermFontFace = std::string(32, ' ');
    InitControls();
}

Rendering::~Rendering() = default;

uint32_t Rendering::ToQRgb(int color)
{
    const uint32_t c = static_cast<uint32_t>(color);
    return 0xFF000000u | ((c & 0xFFu) << 16) | (c & 0xFF00u) | ((c >> 16) & 0xFFu);
}

int Rendering::RoundHalfEven(double x)
{
    return static_cast<int>(std::nearbyint(x));  // the default rounding mode rounds halves to even
}

// ---------------------------------------------------------------- surfaces

void Rendering::buildbitmap()
{
    const int w = std::max(1, TerminalWindow.Width);
    const int h = std::max(1, TerminalWindow.Height);
    SourceDC = QImage(w, h, QImage::Format_RGB32);
    PrefaultForWriting(SourceDC.bits(), static_cast<size_t>(SourceDC.sizeInBytes()));
    const bool forms = Forms().ModeOn();
    // Without a form the background is plain: its picture waits until a
    // form or a restore needs it.
    BackDC = forms ? QImage(w, std::max(h, FormBitmapHeight), QImage::Format_RGB32) : QImage();
    backFill_ = -1;
    changefont(TermFontFace);  // the font of the new source surface
    if (forms) {
        // The form drawn in the terminal window: a new back picture starts
        // white and the form script draws into it.
        BackDC.fill(0xFFFFFFFFu);
        app_.formsInline.buildbackform();
    }
    copybacktosource(BrushColor);
    ++buildCount_;
    CopyPictureToWindow();
}

void Rendering::killbitmap()
{
    SourceDC = QImage();
    BackDC = QImage();
    backFill_ = -1;
}

void Rendering::EnsureBackPicture()
{
    if (!BackDC.isNull() || SourceDC.isNull()) return;
    BackDC = QImage(SourceDC.size(), QImage::Format_RGB32);
    if (backFill_ >= 0) BackDC.fill(ToQRgb(backFill_));
}

void Rendering::copybacktosource(int desiredcolor)
{
    if (SourceDC.isNull()) return;
    InlineFormsPaint& f = Forms();
    if (BackDC.isNull() && !f.ModeOn()) {
        // The plain background straight into the picture.
        SourceDC.fill(ToQRgb(desiredcolor));
        backFill_ = desiredcolor;
        PictureChanged(SourceDC.rect());
        return;
    }
    EnsureBackPicture();
    if (!f.ModeOn() && backFill_ != desiredcolor) {
        BackDC.fill(ToQRgb(desiredcolor));
        backFill_ = desiredcolor;  // nothing else draws into BackDC
    }
    int top = 0;
    if (BackDC.height() > SourceDC.height()) top = std::clamp(f.FormPixelTop(), 0, BackDC.height() - SourceDC.height());
    const qsizetype bytes = SourceDC.bytesPerLine();
    for (int y = 0; y < SourceDC.height(); ++y)
        std::memcpy(SourceDC.scanLine(y), BackDC.constScanLine(y + top), static_cast<size_t>(bytes));
    PictureChanged(SourceDC.rect());
}

void Rendering::RestoreFromBack(int x, int y, int w, int h)
{
    if (SourceDC.isNull() || w <= 0 || h <= 0) return;
    const QRect area = QRect(x, y, w, h).intersected(SourceDC.rect());
    if (area.isEmpty()) return;
    if (BackDC.isNull() && !Forms().ModeOn() && backFill_ >= 0) {
        PictureChanged(area);
        const uint32_t px = ToQRgb(backFill_);
        for (int yy = area.top(); yy <= area.bottom(); ++yy)
            std::fill_n(reinterpret_cast<uint32_t*>(SourceDC.scanLine(yy)) + area.left(), area.width(), px);
        return;
    }
    EnsureBackPicture();
    if (BackDC.isNull()) return;
    const int formTop = Forms().FormPixelTop();
    PictureChanged(area);
    for (int yy = area.top(); yy <= area.bottom(); ++yy) {
        const int by = yy + formTop;
        if (by < 0 || by >= BackDC.height()) continue;
        std::memcpy(reinterpret_cast<uint32_t*>(SourceDC.scanLine(yy)) + area.left(),
                    reinterpret_cast<const uint32_t*>(BackDC.constScanLine(by)) + area.left(),
                    static_cast<size_t>(area.width()) * 4);
    }
}

void Rendering::drawbox(int X, int Y, int dx, int dy, int desiredcolor)
{
    BrushColor = desiredcolor;
    if (SourceDC.isNull() || dx <= 0 || dy <= 0) return;
    const QRect area = QRect(X, Y, dx, dy).intersected(SourceDC.rect());
    if (area.isEmpty()) return;
    PictureChanged(area);
    const uint32_t px = ToQRgb(desiredcolor);
    for (int yy = area.top(); yy <= area.bottom(); ++yy) {
        uint32_t* line = reinterpret_cast<uint32_t*>(SourceDC.scanLine(yy)) + area.left();
        std::fill_n(line, area.width(), px);
    }
}

void Rendering::drawtext(const std::string& textline, int X, int Y, int textcolor)
{
    if (SourceDC.isNull()) return;
    if (!face_) face_ = &glyphs_.Get(TermFontFace);
    const int glyphs = static_cast<int>(std::min<std::size_t>(textline.size(), 1 << 16));
    PictureChanged(QRect(X, Y, glyphs * face_->cellW, face_->cellH).intersected(SourceDC.rect()));
    DrawGlyphs(SourceDC, *face_, textline, X, Y, ToQRgb(textcolor) & 0x00FFFFFFu);
}

void Rendering::changefont(const std::string& desiredfont)
{
    std::string lower = GlyphAtlasCache::CleanFace(desiredfont);
    for (char& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    LineFontActive = lower.find("mvl") != std::string::npos ? 1 : 0;
    face_ = &glyphs_.Get(desiredfont);
    TermFontFace = desiredfont;
    TermFontFace.resize(32, ' ');
}

void Rendering::TerminalWindow_Paint()
{
    CopyPictureToWindow();
}

void Rendering::RequestFullRepaint()
{
    app_.mem.MarkScreenChanged();
    app_.mem.MarkAllRowsChanged();
    RequestRepaint();
}

void Rendering::Form_Paint()
{
    app_.mem.MarkScreenChanged();
    app_.mem.MarkAllRowsChanged();
}

QRect Rendering::TakeChangedPicture()
{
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
    if (!forms_) forms_ = MakeInlineFormsPaint(app_);
    return *forms_;
}

void Rendering::FocusTerminal()
{
    ++focusRequests_;
    View().FocusTerminal();
}

} // namespace mv
