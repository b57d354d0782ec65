// Whole screens compared pixel for pixel with pictures kept in
// tests/data/render. MORVEX_UPDATE_GOLDEN=1 rewrites them; a mismatch writes
// the picture and a difference image next to the test's working folder.
#include "display/RenderingTestAccess.h"
#include "support/Golden.h"
#include "RenderFixture.h"
#include "edit/EditTestAccess.h"
#include "display/DisplayMemoryTestAccess.h"

#include <QDir>
#include <QFileInfo>

using namespace rendertest;

namespace {

std::string GoldenPath(const std::string& name)
{
    return std::string(MORVEX_TEST_DATA) + "/render/" + name + ".png";
}

// Compares the picture with its golden file.
::testing::AssertionResult MatchesGolden(const QImage& got, const std::string& name)
{
    return mvtest::MatchesGoldenFile(got, GoldenPath(name), name);
}

} // namespace

// Each test sets up the screen, calls PaintAll and then compares SourceDC, so anything that
// changes the picture must be set before PaintAll.
class GoldenTest : public RenderTest {
protected:
    // A screen with every enhancement, masked text, a line-drawing box and
    // control codes.
    void FillMixedScreen()
    {
        SetRow(0, "Morvex terminal  -  enhancements, line drawing and control codes");
        // Rows 1 to 16 take the codes '@' to 'O' in turn. The first 8 columns stay '@', so every
        // row shows plain text beside its own code; k = 2 puts 'B' on row 3.
        for (int k = 0; k < 16; ++k) {
            const char code = static_cast<char>('@' + k);
            std::string label = std::string("code ") + code + "  The quick brown fox";
            SetRow(1 + k, label, Runs(static_cast<int>(label.size()), {{'@', 8}, {code, 0}}));
        }
        SetRow(17, ",r,,,,,,t,", "", Runs(10, {{'O', 0}}));
        // The two frame cells on either side carry 'O' and the six letters between them 'I', so
        // the box's sides and its text differ in code within one row.
        SetRow(18, ",.ABCDEF.,", "", Runs(10, {{'O', 2}, {'I', 6}, {'O', 0}}));
        SetRow(19, ",f,,,,,,g,", "", Runs(10, {{'O', 0}}));
        SetRow(20, "ESC \x1b" " CR \r LF \n DC1 \x11");
        SetRow(21, "password: secret!  shown masked", Runs(31, {{'@', 10}, {'h', 8}, {'@', 0}}));
        SetRow(22, "$ ");
        mv::RawMemory(app->mem).CurRow = 22;
        mv::RawMemory(app->mem).CurCol = 2;
        app->settings.SetDrawnCursorShape(2);
        app->render.ResetBlinkPhase();
        // Set after ResetBlinkPhase, so the picture is painted at a fixed point of the blink; a
        // test wanting another phase must change it after this method.
        mv::RawRendering(app->render).BlinkCycle = 2;
    }
};

TEST_F(GoldenTest, MixedScreenAmberSize1)
{
    // No Configure call comes first, so this picture depends on the settings the fixture starts
    // with.
    FillMixedScreen();
    PaintAll();
    EXPECT_TRUE(MatchesGolden(app->render.SourceDC(), "mixed_aok_size1"));
}

TEST_F(GoldenTest, MixedScreenInverseBlackOnWhiteSize0WithSelection)
{
    Configure(0, 9, true);
    FillMixedScreen();
    mv::RawRendering(app->render).BlinkCycle = 1;  // blinking text hidden
    mv::Edit& e = app->edit;
    // The selection runs from row 3, column 5 to row 6, column 12, across the rows with codes 'B'
    // to 'E'.
    mv::RawEdit(e).SelectActive = true;
    mv::RawEdit(e).SelectStartRow = 3;
    mv::RawEdit(e).SelectStartCol = 5;
    mv::RawEdit(e).SelectEndRow = 6;
    mv::RawEdit(e).SelectEndCol = 12;
    mv::RawEdit(e).SelectDirection = 1;
    PaintAll();
    EXPECT_TRUE(MatchesGolden(app->render.SourceDC(), "mixed_kow_inverse_size0_selection"));
}

TEST_F(GoldenTest, WideScreenSize2)
{
    app->mem.SetDisplayWidth(132);
    Configure(2, 12, false);
    for (int row = 0; row < 24; ++row) {
        std::string text;
        // Cycles through the 94 characters '!' to '~', shifted by 7 on each row: row 1 starts at
        // '('. With no spaces, every column holds a visible character.
        for (int c = 0; c < 132; ++c) text.push_back(static_cast<char>('!' + (row * 7 + c) % 94));
        SetRow(row, text, row % 3 == 0 ? Runs(132, {{'@', 20}, {'J', 30}, {'D', 0}}) : "");
    }
    PaintAll();
    EXPECT_EQ(app->render.VisibleCols(), 132);
    EXPECT_TRUE(MatchesGolden(app->render.SourceDC(), "wide132_bob_size2"));
}
