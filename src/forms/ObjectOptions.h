#pragma once
// The option state of the form script's object lines. One set for the
// window: an object line changes only the options it names and copies the
// whole set into its new record, so an option keeps its value for every
// later object line, and across runs, until a fresh form resets it.
// These are not the drawing state's attributes (DrawingState): the object
// FillColor and FontColor are separate values.

#include "forms/DrawingState.h"

#include <cstdint>
#include <string>

namespace mv::forms {

struct ObjectOptions {
    std::int32_t Xcoord1 = 0, Ycoord1 = 0;
    std::int32_t Xcoord2 = 0, Ycoord2 = 0;
    std::string Name;
    std::int32_t Length = 0;
    std::int32_t MaxChars = 9;
    std::int32_t DisplayLines = 1;
    std::int32_t Height = 1;
    std::int32_t Type = 0;
    std::int32_t Index = 0;
    std::int32_t textalign = 0;
    std::int32_t Border = 0;
    std::int32_t BorderStyle = 0;
    std::int32_t BorderWidth = 1;
    Colour BorderColor = 0;
    std::int32_t Shadow = 0;
    Colour ShadowColor = 0;
    std::int32_t Sxoffset = 0, Syoffset = 0;
    Colour EntryColor = 0;
    Colour FontColor = 0;
    std::int32_t Fill = 0;
    Colour FillColor = 0xFFFFFF;
    std::string FieldStyle = "solid";
    Colour FieldColor = 0xFFFFFF;
    std::int32_t FieldPenWidth = 2;
    std::string FocusAffect, ClickAffect;
    std::int32_t CursorStyle = 0;
    // Copied into click maps; no line sets them.
    std::int32_t BlendFlag = 0;
    Colour BlendColor = 0xFFFFFF;
};

} // namespace mv::forms
