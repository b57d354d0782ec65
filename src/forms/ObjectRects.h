#pragma once
// Where each kind of forms object lies: the field that the form draws for
// entry boxes, pick lists and display fields, and the area of every
// focusable kind that the mouse finds. One helper per kind, shared by the
// drawing, the hit test, the marks and the erasing of marks.
//
// An area holds the points left <= x <= right and top <= y <= bottom; a
// button or click map whose second corner lies left of or above its first
// holds no point at all.

#include "forms/FormsModel.h"

#include <cstdint>

namespace mv::forms {

// The cell metrics and control widths of one size step, in pixels.
struct FieldMetrics {
    float ScaleFactor = 1.0f;
    int CharWidth = 8, CharHeight = 16;
    int HalfCharWidth = 4, QuarterCharWidth = 2;
    int ComboBoxWidth = 29, ComboBoxCharWidth = 8;
    int ListBoxWidth = 26, ListBoxCharWidth = 8;
};
// The metrics of size step 1..4 (step 2 for any other).
FieldMetrics FieldMetricsOf(int sizeIndex);

// A pixel coordinate worked out in floating point, rounded half to even.
// It is held wider than the script's numbers, so a place beyond their range
// lies far off every layer (rather than at 0); only a value without a number
// (infinite) gives 0.
std::int64_t RoundedPixel(double v);
// A script value in pixels: times the scale, rounded as RoundedPixel (the
// value as it is at scale 1).
std::int64_t ScaledPixel(std::int64_t v, float scaleFactor);

// A place or size handed to the window of a live control, held to what a
// window takes (a field beyond that lies off the form anyway).
int WindowPixels(std::int64_t v);

struct PixelRect {
    std::int64_t X = 0, Y = 0, W = 0, H = 0;
};

// The drawn field of each kind with one.
PixelRect EntryFieldRect(const CursorRecord& r, const FieldMetrics& m);
PixelRect DisplayFieldRect(const DisplayFieldRecord& r, const FieldMetrics& m);
PixelRect PickFieldRect(const PickRecord& r, const FieldMetrics& m);

// The rectangle a value is drawn in: the field less its margins, Length
// cells wide and one cell high per line shown.
PixelRect EntryValueRect(const CursorRecord& r, const FieldMetrics& m);
PixelRect DisplayValueRect(const DisplayFieldRecord& r, const FieldMetrics& m);
PixelRect PickValueRect(const PickRecord& r, const FieldMetrics& m);

// The rectangle that gives an object back the look of the data layer when a
// mark or a changed value is carried to the cursor layer: the object itself,
// one pixel more around buttons, check boxes and radio buttons. A button or
// click map drawn right to left still extends to the right of its first
// corner. lineHeight is the step's text line height. Nothing (false) for an
// object that does not exist.
bool RestoreRect(FormsModel& model, int ObjType, int ObjIndex, const FieldMetrics& m, int lineHeight,
                 PixelRect& out);

struct ObjectArea {
    float left = 0, top = 0, right = -1, bottom = -1;
    bool Contains(float x, float y) const { return left <= x && x <= right && top <= y && y <= bottom; }
};

// The areas the mouse finds, in layer pixels.
ObjectArea ButtonArea(const ButtonRecord& r, double scale);
ObjectArea CheckArea(const CheckRecord& r, double scale);
ObjectArea RadioArea(const RadioRecord& r, double scale);
ObjectArea EntryArea(const CursorRecord& r, const FormsView& view);
ObjectArea PickArea(const PickRecord& r, const FormsView& view);
ObjectArea ClickMapArea(const ClickMapRecord& r, double scale);
// The area of object list entry i (an empty area when it names no object).
ObjectArea EntryListArea(FormsModel& model, int i, const FormsView& view);

} // namespace mv::forms
