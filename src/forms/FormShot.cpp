#include "forms/FormShot.h"

#include "forms/FormScript.h"
#include "forms/SizeTable.h"

#include <cmath>

namespace mv::forms {

int SizeStepOfScale(double scale)
{
    for (int i = 1; i <= kSizeSteps; ++i)
        if (std::fabs(static_cast<double>(SizeRow(i).ScaleFactor) - scale) < 1e-6) return i;
    return 0;
}

bool DrawFormPicture(const std::string& formPath, int sizeIndex, const std::string& cacheFolder,
                     QImage& out, std::string& error)
{
    FormScript script;
    script.SetSizeStep(sizeIndex);
    // The visible area of a window made for the step.
    script.DisplayWidth = static_cast<std::int32_t>(std::nearbyint(800.0 * script.ScaleFactor));
    script.DisplayHeight = static_cast<std::int32_t>(std::nearbyint(600.0 * script.ScaleFactor));
    script.SizeLayerSize();
    script.CacheFolder = cacheFolder;
    script.PurgeEnabled = false;
    script.Fatal = [&error](const std::string& title, const std::string& text) {
        std::string shown = text;
        for (char& c : shown)
            if (c == '\r') c = ' ';
        error = title + ": " + shown;
        return true;  // no window stays without its layers
    };
    FileScriptLines lines(formPath);
    if (!lines.Open()) {
        error = "cannot read " + formPath;
        return false;
    }
    lines.Close();
    script.NewFormLoaded = true;
    script.InterpretScript(lines);
    if (script.Halted || !script.layers.background.Exists()) {
        if (error.empty()) error = "the layers could not be made";
        return false;
    }
    // The data layer carries the objects' values over the background; with
    // no objects drawn yet it is the background as it stands.
    out = script.layers.background.image;
    return true;
}

} // namespace mv::forms
