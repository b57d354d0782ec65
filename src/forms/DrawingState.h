#pragma once
// The drawing attributes that the form script sets and every drawing step
// reads. Colours are 0x00BBGGRR (red in the low byte). The values outlive a
// script run; only the start of a fresh form puts them back to defaults.

#include <cstdint>
#include <string>

namespace mv::forms {

using Colour = std::int32_t;

inline constexpr std::int32_t PenSolid = 0;
inline constexpr std::int32_t PenNull = 5;  // nothing drawn by the pen

// The width a pen of `width` pixels is drawn with: a script may give any
// number; 0 and less draw 1 pixel wide, and a width past the painter's
// widest pen (32767, about twice the largest layer's side) draws as wide as
// that.
inline constexpr std::int32_t kMaxPenWidth = 32767;
inline int PenPixels(std::int64_t width)
{
    return static_cast<int>(width < 1 ? 1 : width > kMaxPenWidth ? kMaxPenWidth : width);
}

struct DrawingState {
    // Before any script has run every field is 0 or empty.
    std::string FontFace;
    std::int32_t FontSize = 0;
    bool BlendOn = false;
    Colour BlendColor = 0;
    Colour PenColor = 0;
    std::int32_t PenStyle = 0;
    std::int32_t PenWidth = 0;
    bool ShadowOn = false;
    Colour ShadowColor = 0;  // no default: kept until a shadow is given again
    Colour FillColor = 0;
    std::int32_t FontAngle = 0;
    std::int32_t FontWeight = 0;
    Colour FontColor = 0;
    std::int32_t FontItalic = 0;
    std::int32_t FontStrikeout = 0;
    std::int32_t FontUnderline = 0;

    // The values of a fresh form (ShadowColor keeps its value).
    void SetDefaults()
    {
        const Colour shadow = ShadowColor;
        *this = DrawingState{};
        FontFace = "Arial";
        FontSize = 12;
        BlendColor = 0xFFFFFF;
        PenWidth = 1;
        FillColor = 0xFFFFFF;
        FontWeight = 100;
        ShadowColor = shadow;
    }
};

} // namespace mv::forms
