#pragma once
// The picture of one on-screen function key, as the key row shows it: its
// background colour, its bevel (raised at rest, sunken while pressed) and its
// two caption lines in the caption face and the label colours.

#include <QImage>
#include <string>

namespace mv {

class FunctionKeys;
class Rendering;

// Key i (0-11) drawn at w x h pixels, from the key row's captions and
// colours (keys) in the window's label places and faces (view).
QImage DrawFunctionKey(Rendering& view, const FunctionKeys& keys, int i, int w, int h);

// Everything DrawFunctionKey draws key i from, as one string: two equal
// looks give the same picture, so a key is drawn again only when its look
// changed.
std::string FunctionKeyLook(const Rendering& view, const FunctionKeys& keys, int i, int w, int h);

} // namespace mv
