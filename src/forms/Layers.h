#pragma once
// The forms window's three off-screen layers (background, data, cursor) and
// the drawing primitives that work on them. Each layer is a QImage with the
// font, brush, pen, text colour, text alignment and current position that
// the drawing steps leave selected in it. Headless: QImage and QPainter only.
//
// Rectangles follow the platform rules the forms were designed for: a
// rectangle with corners (x1, y1) and (x2, y2) covers the columns x1 to
// x2 - 1 and the rows y1 to y2 - 1 under a 1-pixel pen, one column and one
// row fewer under the null pen; a line leaves out its end point. All
// rectangle arithmetic is done in 64 bits and clipped to the layer.

#include "forms/DrawingState.h"

#include <QFont>
#include <QImage>
#include <QPolygonF>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class QPainterPath;

namespace mv::forms {

// Debug lines for the forms debug log: category, type ("enter", "exit",
// "status") and text. Empty = no log.
enum class DebugCategory { Routines, Bitmaps };
using DebugSink = std::function<void(DebugCategory, const std::string& type, const std::string& text)>;

// Text alignment flags of a layer.
namespace TextAlign {
inline constexpr int UpdateCP = 1;
inline constexpr int Right = 2;
inline constexpr int Center = 6;
inline constexpr int Bottom = 8;
inline constexpr int Baseline = 24;
}

struct DrawingLayer {
    QImage image;  // null while the layer does not exist
    bool hasFont = false;
    QFont font;
    std::int32_t fontEscapement = 0;  // tenths of a degree, counter-clockwise
    bool hasBrush = false;            // false: the layer's initial (white) brush
    Colour brushColour = 0;
    bool hasPen = false;
    std::int32_t penStyle = PenSolid;
    std::int32_t penWidth = 1;
    Colour penColour = 0;
    Colour textColour = 0;
    int textAlign = 0;
    std::int64_t currentX = 0;
    std::int64_t currentY = 0;

    bool Exists() const { return !image.isNull(); }
};

// The pen, or the brush and the pen, a layer draws with.
void SelectPen(DrawingLayer& layer, std::int32_t penStyle, std::int32_t penWidth, Colour pen);
void SelectBrushAndPen(DrawingLayer& layer, Colour brush, std::int32_t penStyle, std::int32_t penWidth,
                       Colour pen);
// A solid pen of the given width and a brush, both of one colour.
void SelectSolid(DrawingLayer& layer, Colour colour, std::int32_t penWidth = 1);

// The largest layer that is made: a side above this or more pixels than
// kMaxLayerPixels fails as a layer that could not be created.
inline constexpr std::int64_t kMaxLayerSide = 16384;
inline constexpr std::int64_t kMaxLayerPixels = 40'000'000;

// 0x00BBGGRR to a pixel value and back.
QRgb PixelOf(Colour c);
Colour ColourOf(QRgb pixel);

class PictureLayers {
public:
    explicit PictureLayers(DrawingState& state) : state_(state) {}

    // Public: the three layers are the picture itself, which every object's
    // drawing step draws on and the window copies from; their size and size
    // step and the debug sink are read and set by those same steps.
    DrawingLayer background, data, cursor;

    // The size of the three layers in pixels.
    std::int32_t BackgroundWidth = 800;
    std::int32_t BackgroundHeight = 600;
    // The size step whose text font the data layer gets (SizeTable row).
    int SizeIndex = 2;
    DebugSink debug;

    // Makes the three layers afresh at BackgroundWidth x BackgroundHeight:
    // brush and pen of PenColor, a default font of FontFace. False (and no
    // layer left) when a layer cannot be made; a size beyond the limits
    // counts as that.
    bool CreatePXBitmaps();
    // Gives "background", "data", "cursor" or "all" (exactly so) a new font,
    // brush and pen from the drawing state.
    void SetResources(const std::string& layerName);
    // Releases the three layers.
    void DeletePXBitmaps();

    // The layer of a name, compared exactly; nullptr for no match or a
    // missing layer.
    DrawingLayer* Layer(const std::string& name);

    // ---- Primitives -------------------------------------------------------
    // Text in the given colour with the layer's font and alignment. The name
    // is lower-cased first. 0 when the name matches no layer.
    int DrawTextOnBitmap(const std::string& layerName, const std::string& text, std::int64_t x,
                         std::int64_t y, Colour colour);
    // Fills the pixels x..x+width-1, y..y+height-1 in the colour; leaves a
    // brush and pen of that colour in the layer. Name lower-cased first.
    int DrawRectOnBitmap(const std::string& layerName, std::int64_t x, std::int64_t y,
                         std::int64_t width, std::int64_t height, Colour colour);
    // The script's box: solid, or the vertical gradient when BlendOn is
    // exactly true. Name compared exactly.
    int DrawBoxObject(const std::string& layerName, std::int64_t x1, std::int64_t y1,
                      std::int64_t x2, std::int64_t y2);
    // A line of the drawing state's pen, its end point left out.
    int DrawLineOnBitmap(const std::string& layerName, std::int64_t x1, std::int64_t y1,
                         std::int64_t x2, std::int64_t y2);

    // ---- Steps the script commands share ------------------------------
    // The vertical gradient from BlendColor (top row) to FillColor (bottom
    // row) over the rows y1 - 1 to y2 - 1 and the columns x1 to x2 - 1; sets
    // PenStyle 5 and leaves FillColor at the last row's colour. Only rows
    // on the layer are painted, from the top. area, when given, limits the
    // rows further to its inside. stop, when given, is asked between the
    // rows: true leaves the rest of them unpainted (a run past its time
    // limit).
    void Gradient(DrawingLayer& layer, std::int64_t x1, std::int64_t y1, std::int64_t x2,
                  std::int64_t y2, const QPainterPath* area = nullptr,
                  const std::function<bool()>& stop = {});
    // Replaces the layer's brush and pen with those of the drawing state.
    void SelectStateBrushAndPen(DrawingLayer& layer);
    // The script font made from the drawing state.
    QFont ScriptFont() const;
    // The text font of the size step (the data layer's font).
    QFont StepFont() const;
    // Draws text with the layer's font, alignment and current position.
    void TextOut(DrawingLayer& layer, std::int64_t x, std::int64_t y, const std::string& text);

    DrawingState& state() { return state_; }

private:
    DrawingState& state_;
    void Status(DebugCategory c, const std::string& type, const std::string& text);
    // A drawing step on a named layer between the routine's lines: 1 when
    // the layer was there to draw on, 0 when not.
    template <typename Draw>
    int OnLayer(const char* routine, const std::string& layerName, Draw draw);
};

// ---- Raster steps on one image (clipped, 64-bit) -------------------------
// Fills [x1, x2) x [y1, y2).
void FillArea(QImage& img, std::int64_t x1, std::int64_t y1, std::int64_t x2, std::int64_t y2,
              Colour colour);
// The platform's rectangle with corners (x1, y1), (x2, y2): brush inside,
// pen outline; the null pen leaves out the last column and row.
void DrawRectangle(QImage& img, std::int64_t x1, std::int64_t y1, std::int64_t x2,
                   std::int64_t y2, Colour brush, std::int32_t penStyle, std::int32_t penWidth,
                   Colour penColour);
// Thin vertical lines in one colour at the columns given, each from row y1
// down to row y2 (y2 left out), as DrawLine draws them one by one; drawn
// row by row, so that a tall layer is walked once.
void DrawVerticalLines(QImage& img, const std::vector<std::int64_t>& columns, std::int64_t y1, std::int64_t y2,
                       Colour colour);
// A line without its end point.
void DrawLine(QImage& img, std::int64_t x1, std::int64_t y1, std::int64_t x2, std::int64_t y2,
              std::int32_t penStyle, std::int32_t penWidth, Colour penColour);

// A filled ellipse inscribed in the pixels x1..x2-1, y1..y2-1, outline and
// inside of one colour, without smoothing.
void FillEllipse(QImage& img, std::int64_t x1, std::int64_t y1, std::int64_t x2, std::int64_t y2,
                 Colour colour);
// Copies the area [x, x + width) x [y, y + height) of src to the same place
// of dst (both clipped).
void CopyArea(QImage& dst, const QImage& src, std::int64_t x, std::int64_t y, std::int64_t width,
              std::int64_t height);

// Cuts the segment to the box [xmin, xmax] x [ymin, ymax]; false when no
// part of it lies in the box.
bool ClipSegment(double& x1, double& y1, double& x2, double& y2, double xmin, double ymin, double xmax,
                 double ymax);
// Cuts a closed polygon to the box; the part inside keeps its shape and
// its even-odd filling.
QPolygonF ClipPolygon(const QPolygonF& polygon, double xmin, double ymin, double xmax, double ymax);

// Copies the width x height image at (0, 0) of src to (x, y) of dst,
// leaving every destination pixel whose source pixel has the key colour.
void TransparentCopy(QImage& dst, std::int64_t x, std::int64_t y, std::int64_t width,
                     std::int64_t height, const QImage& src, Colour key);

} // namespace mv::forms
