#pragma once
// A terminal of 80 x 24 at font size 1 with the project's faces registered,
// and helpers to fill display memory and read the painted picture.

#include "support/TestApp.h"
#include "display/DisplayMemoryTestAccess.h"
#include "display/GlyphAtlas.h"
#include "settings/SettingsTestAccess.h"
#include "shell/Fonts.h"
#include "display/RenderingTestAccess.h"

#include <gtest/gtest.h>
#include <QImage>
#include <string>

namespace rendertest {

inline bool RegisterFontsOnce()
{
    static const bool ok = mv::RegisterTerminalFonts(MORVEX_BUILD_DIR) == -1;
    return ok;
}

class RenderTest : public ::testing::Test {
protected:
    explicit RenderTest(int memoryRows = 200) : app(memoryRows) {}

    void SetUp() override
    {
        ASSERT_TRUE(RegisterFontsOnce()) << "the terminal faces could not be registered";
        Configure(1, 0, false);
    }

    // Font size, colour scheme and inverse video; lays the window out for 24 x 80.
    void Configure(int fontIndex, int colorIndex, bool inverse)
    {
        mv::Rendering& r = app->render;
        RawRendering(r).ScreenWidth = 1600;
        RawRendering(r).ScreenHeight = 1200;
        RawRendering(r).ColorDepth = 32;
        app->settings.SetFontIndex(fontIndex);
        mv::RawSettings(app->settings).ColorIndex = colorIndex;
        app->settings.SetInverseVideo(inverse);
        app->settings.SetDrawnCursorShape(0);
        app->settings.SetWindowPlace(-999, -999);
        r.SetFontValues();
        r.SetScreenDimensions(24, app->mem.MaxDisplayWidth());
        r.ChangeScreenSize(0);
        r.ChangeColorButton(0);
    }

    // Puts a row into ring row r and makes it the newest used row.
    void SetRow(int row, const std::string& text, const std::string& cntl = "",
                const std::string& shift = "")
    {
        mv::DisplayMemory& m = app->mem;
        mv::RawMemory(m).TextBuf1[row] = text;
        mv::RawMemory(m).CntlBuf[row] = cntl;
        mv::RawMemory(m).ShiftBuf[row] = shift;
        if (row > m.LastRow()) mv::RawMemory(m).LastRow = row;
    }

    void PaintAll()
    {
        app->mem.MarkScreenChanged();
        app->mem.MarkAllRowsChanged();
        app->render.RequestRepaint();
        app->render.CarryOutRepaint();
    }

    // The picture's pixel (RGB int as the terminal stores colours).
    int Pixel(int x, int y)
    {
        const QRgb p = app->render.SourceDC().pixel(x, y);
        return qRed(p) | (qGreen(p) << 8) | (qBlue(p) << 16);
    }
    int CellX(int col) { return (col - app->render.LeftCol()) * app->render.CellWidth() + app->render.TextOriginX(); }
    int CellY(int line) { return line * app->render.CellHeight() + app->render.TextOriginY(); }

    // The picture of one cell.
    QImage Cell(int col, int line)
    {
        const mv::Rendering& r = app->render;
        return r.SourceDC().copy(CellX(col), CellY(line), r.CellWidth(), r.CellHeight());
    }

    // What a cell must look like: background, an optional underline, the glyph.
    QImage Expected(const std::string& face, unsigned char code, int back, int ink, int underline = -1)
    {
        const mv::Rendering& r = app->render;
        QImage img(r.CellWidth(), r.CellHeight(), QImage::Format_RGB32);
        img.fill(mv::Rendering::ToQRgb(back));
        if (underline >= 0)
            for (int x = 0; x < r.CellWidth(); ++x)
                img.setPixel(x, r.CellHeight() - 2, mv::Rendering::ToQRgb(underline));
        const mv::GlyphAtlas& a = app->render.Glyphs().Get(face);
        mv::DrawGlyphs(img, a, std::string(1, static_cast<char>(code)), 0, 0,
                       mv::Rendering::ToQRgb(ink) & 0x00FFFFFFu);
        return img;
    }

    std::string TextFace() { return app->render.TermFontName(); }
    std::string LineFace() { return app->render.LineFontName(); }

    mvtest::TestApp app;
};

// Cell comparison with a readable message.
inline ::testing::AssertionResult SameImage(const QImage& got, const QImage& want)
{
    if (got.size() != want.size()) return ::testing::AssertionFailure() << "size differs";
    for (int y = 0; y < got.height(); ++y)
        for (int x = 0; x < got.width(); ++x)
            if ((got.pixel(x, y) & 0xFFFFFF) != (want.pixel(x, y) & 0xFFFFFF))
                return ::testing::AssertionFailure()
                       << "pixel (" << x << "," << y << ") is " << std::hex << (got.pixel(x, y) & 0xFFFFFF)
                       << ", want " << (want.pixel(x, y) & 0xFFFFFF);
    return ::testing::AssertionSuccess();
}

// A run string: count, then (code, length) pairs.
inline std::string Runs(int count, std::initializer_list<std::pair<char, int>> pairs)
{
    std::string s(1, static_cast<char>(count));
    for (const auto& [code, len] : pairs) {
        s.push_back(code);
        s.push_back(static_cast<char>(len));
    }
    return s;
}

} // namespace rendertest
