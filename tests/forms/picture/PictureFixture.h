#pragma once
// A form script interpreter on small layers, and pixel helpers.
#include "forms/FormScript.h"
#include "forms/Layers.h"
#include "shell/Fonts.h"

#include <gtest/gtest.h>

#include <string>

namespace picturetest {

inline bool RegisterFontsOnce()
{
    static const bool ok = mv::RegisterTerminalFonts(MORVEX_BUILD_DIR) == -1;
    return ok;
}

class PictureTest : public ::testing::Test {
protected:
    mv::forms::FormScript script;
    mv::forms::DrawingState& state = script.State();
    mv::forms::PictureLayers& layers = script.Layers();

    void SetUp() override { ASSERT_TRUE(RegisterFontsOnce()); }

    // A fresh form's state on layers of w x h pixels, the background white.
    void MakeLayers(int w, int h)
    {
        script.SetDisplayWidth(w);
        script.SetDisplayHeight(h);
        layers.BackgroundWidth = w;
        layers.BackgroundHeight = h;
        state.SetDefaults();
        ASSERT_TRUE(layers.CreatePXBitmaps());
        layers.SetResources("all");
        layers.background.image.fill(Qt::white);
    }

    // Runs script lines as a fresh form (or a rebuild) of the same script.
    void Run(const std::string& text, bool fresh = true)
    {
        script.SetNewFormLoaded(fresh);
        mv::forms::TextScriptLines lines(text);
        script.InterpretScript(lines);
    }

    mv::forms::Colour Px(int x, int y, const mv::forms::DrawingLayer* layer = nullptr) const
    {
        const mv::forms::DrawingLayer& l = layer ? *layer : script.Layers().background;
        return mv::forms::ColourOf(l.image.pixel(x, y));
    }

    // Every pixel of [x1, x2] x [y1, y2] (inclusive) has the colour.
    ::testing::AssertionResult AreaIs(int x1, int y1, int x2, int y2, mv::forms::Colour c) const
    {
        for (int y = y1; y <= y2; ++y)
            for (int x = x1; x <= x2; ++x)
                if (Px(x, y) != c)
                    return ::testing::AssertionFailure()
                           << "pixel (" << x << "," << y << ") is 0x" << std::hex << Px(x, y) << ", not 0x" << c;
        return ::testing::AssertionSuccess();
    }

    // Columns holding any pixel that is not white, between x1 and x2 on row y.
    int CountNotWhite(int x1, int y1, int x2, int y2) const
    {
        int n = 0;
        for (int y = y1; y <= y2; ++y)
            for (int x = x1; x <= x2; ++x)
                if (Px(x, y) != 0xFFFFFF) ++n;
        return n;
    }
};

constexpr mv::forms::Colour White = 0xFFFFFF;
constexpr mv::forms::Colour Black = 0;
constexpr mv::forms::Colour Red = 0x0000FF;

} // namespace picturetest
