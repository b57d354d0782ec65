// The heartbeat's window upkeep: the system colours of the key row and the
// screen's width and depth, read on every tick and acted on when they change.
#include "shell/Shell.h"

#include "display/ViewPort.h"
#include "display/Rendering.h"
#include "keyboard/FunctionKeys.h"

#include <algorithm>
#include <cmath>

namespace mv {

int Shell::BlendColor(int face, int highlight)
{
    int result = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        const int f = (face >> shift) & 0xFF;
        const int h = (highlight >> shift) & 0xFF;
        const int c = std::min(255, static_cast<int>(std::nearbyint((h - f) / 2.0 + f)));
        result |= std::max(0, c) << shift;
    }
    return result;
}

bool Shell::ReadSystemColors()
{
    const int face = Window().SystemColor(15);
    if (face == buttonFaceColor_) return false;
    menuTextColor_ = Window().SystemColor(7);
    buttonLightColor_ = Window().SystemColor(22);
    buttonFaceColor_ = face;
    if (buttonLightColor_ == buttonFaceColor_) {
        // Halfway between the face and the highlight colour; where the
        // highlight is the face colour too, a lighter shade of the face.
        const int blend = BlendColor(face, Window().SystemColor(20));
        buttonLightColor_ = blend != face ? blend : LightenColor(face);
    }
    return true;
}

void Shell::HeartbeatSystemColors()
{
    // The key row owns its colours: a changed desktop palette recolours it.
    if (links_.keyColours->CheckSystemColors()) links_.screen->View().WindowUpdated();
}

void Shell::HeartbeatScreenMetrics()
{
    Rendering& r = *links_.screen;
    int width = r.ScreenWidth(), height = r.ScreenHeight(), depth = r.ColorDepth();
    Window().MeasureDisplay(width, height, depth);
    r.SetDisplayMetrics(width, height, depth);
    if (width == lastScreenWidthPixels_ && depth == lastColorDepth_) return;
    if (width != lastScreenWidthPixels_ && r.AdjustFontIndex()) r.ChangeScreenSize(0);
    // A depth change has no effect of its own: the colour code reads it when it next runs.
    lastColorDepth_ = depth;
    lastScreenWidthPixels_ = width;
}

} // namespace mv
