// A fixture form drawn into the terminal's picture with its values shown:
// the marks of its check box and radio buttons, compared with a golden PNG.

#include "forms_inline/FormsInline.h"
#include "forms_inline/FormsInlineTestAccess.h"
#include "forms_inline/InlineObjects.h"
#include "support/Golden.h"
#include "support/TestApp.h"
#include "display/RenderingTestAccess.h"

#include <gtest/gtest.h>

using namespace mv;

namespace {

TEST(InlineOverlayPicture, FixtureFormWithItsValues)
{
    mvtest::TestApp app{300};
    app->shell.Files().MakeProgramFolders();
    // The script has to be in the cache folder before buildbackform below, which builds the form
    // from it.
    mvtest::WriteFileBytes(app.home() + "/cache/form.txt",
                           "/BACKGROUND (FILL 12632256)\r\n"
                           "/BOX (100 16 180 60 FILL 255)\r\n"
                           "/CHECK (20 20 AGREE)\r\n"
                           "/CHECK (20 40 MAIL)\r\n"
                           "/RADIO (20 70 SIZE 1)\r\n"
                           "/RADIO (50 70 SIZE 2)\r\n"
                           "/RADIO (80 70 SIZE 3)\r\n");
    RawRendering(app->render).BackDC = QImage(200, 100, QImage::Format_RGB32);
    RawRendering(app->render).BackDC.fill(0xFF000000u);
    FormsInline& fi = app->formsInline;
    mv::RawFormsInline(fi).InTerminalFormsMode = true;
    fi.buildbackform();
    InlineObjects& o = fi.Objects();
    // These stop the test if the script did not yield its objects, before records are reached by
    // index.
    ASSERT_EQ(o.ObjTypeCount()[forms::kCheck], 2);
    ASSERT_EQ(o.ObjTypeCount()[forms::kRadio], 3);
    // Records count from 1, so this ticks AGREE and leaves MAIL as it was. The values change only
    // after the form has been built, so their marks are not part of that first drawing;
    // DisplayObjValues comes last, once both the check and the radio value are set.
    o.Check()[1].Value = forms::kTrue;
    fi.ChangeRadioValue(2);
    fi.DisplayObjValues();
    EXPECT_TRUE(mvtest::MatchesGoldenFile(app->render.BackDC(), std::string(MORVEX_TEST_DATA) + "/forms_inline/overlay_values.png",
                                          "overlay_values"));
}

} // namespace
