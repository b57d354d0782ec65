/*
 * Renders a form script to an image with no window on screen. A private model and interpreter are
 * set up, the layers are sized for the step, the script is interpreted, optional host command
 * lines are carried out on the result, and one layer's image is copied out. The order matters:
 * step, display size and layer size are set before interpretation, and the commands run only once
 * the background layer exists.
 */
#include "forms/FormShot.h"

#include "forms/FormScript.h"
#include "forms/FormsModel.h"
#include "forms/HostCommands.h"
#include "platform/Platform.h"

#include <fstream>
#include <iterator>
#include "forms/SizeTable.h"

#include <cmath>

namespace mv::forms {

int SizeStepOfScale(double scale)
{
    // The tolerance absorbs rounding: 1.6 held as a float widens to about 1.60000002 and still
    // matches 1.6.
    for (int i = 1; i <= kSizeSteps; ++i)
        if (std::fabs(static_cast<double>(SizeRow(i).ScaleFactor) - scale) < 1e-6) return i;
    return 0;
}

bool DrawFormPicture(const std::string& formPath, int sizeIndex, const std::string& cacheFolder,
                     QImage& out, std::string& error, const std::string& valuesPath)
{
    FormsModel model;
    model.InitializeObjects();
    FormScript script;
    script.SetModel(&model);
    script.SetSizeStep(sizeIndex);
    // The visible area of a window made for the step.
    script.SetDisplayWidth(static_cast<std::int32_t>(std::nearbyint(800.0 * script.ScaleFactor())));
    // At a scale of 1.25 the area is 1000 by 750.
    script.SetDisplayHeight(static_cast<std::int32_t>(std::nearbyint(600.0 * script.ScaleFactor())));
    script.SizeLayerSize();
    script.SetCacheFolder(cacheFolder);
    script.SetPurgeEnabled(false);
    script.Calls().Fatal = [&error](const std::string& title, const std::string& text) {
        std::string shown = text;
        for (char& c : shown)
            if (c == '\r') c = ' ';
        error = title + ": " + shown;
        return true;  // no window stays without its layers
    };
    std::string values;
    if (!valuesPath.empty()) {
        std::ifstream in(valuesPath, std::ios::binary);
        if (!in) {
            error = "cannot read " + valuesPath;
            return false;
        }
        values.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    FileScriptLines lines(formPath);
    if (!lines.Open()) {
        error = "cannot read " + formPath;
        return false;
    }
    // Opening only proved that the file can be read, which gives that failure its own message; the
    // interpreter receives the lines closed.
    lines.Close();
    script.SetNewFormLoaded(true);
    script.InterpretScript(lines);
    if (script.Halted() || !script.Layers().background.Exists()) {
        // A reason already left by the Fatal call is more exact and is kept.
        if (error.empty()) error = "the layers could not be made";
        return false;
    }
    // The host's command lines, each ended by CR or LF, without the control
    // characters the forms polling takes out.
    RecordingDesktop desktop;
    HostCommands host(model, script, desktop);
    std::string line;
    auto run = [&] {
        if (!line.empty()) host.ExecuteHostCmd(line);
        line.clear();
    };
    for (const char c : values) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (c == '\r' || c == '\n') run();
        else if (u >= 32) line.push_back(c);
    }
    // Carries out a last line that has no CR or LF behind it; otherwise the line is empty and
    // nothing runs.
    run();
    // The data layer: the background with the objects' values over it.
    out = script.Layers().data.Exists() ? script.Layers().data.image : script.Layers().background.image;
    return true;
}

} // namespace mv::forms
