#pragma once
// Roman-8 conversion for callers that hold the application object.

#include <string>

namespace mv {

class App;

// Host text (Roman-8) to the internal character set, and back.
std::string Roman8ToInternal(App& app, const std::string& text);
std::string InternalToRoman8(App& app, const std::string& text);

} // namespace mv
