#pragma once
// The picture of one on-screen function key, as the key row shows it: its
// background colour, its bevel (raised at rest, sunken while pressed) and its
// two caption lines in the caption face and the label colours.

#include <QImage>
#include <string>

namespace mv {

class App;

// Key i (0-11) drawn at w x h pixels.
QImage DrawFunctionKey(App& app, int i, int w, int h);

// Everything DrawFunctionKey draws key i from, as one string: two equal
// looks give the same picture, so a key is drawn again only when its look
// changed.
std::string FunctionKeyLook(App& app, int i, int w, int h);

} // namespace mv
