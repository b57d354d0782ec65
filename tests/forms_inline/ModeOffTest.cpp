// With the in-terminal forms mode off (as in the running program) the host's
// form download and exit sequences leave the terminal as it was.

#include "OverlayFixture.h"

#include "forms_inline/FormsInline.h"
#include "forms_inline/FormsInlineTestAccess.h"
#include "forms_inline/InlineObjects.h"
#include "forms_inline/InlineScript.h"
#include "harness/Replay.h"
#include "support/TestApp.h"
#include "display/RenderingTestAccess.h"

#include <gtest/gtest.h>

using namespace mv;

namespace {

const std::string ESC = "\x1b";

// A forms application's host output (tests/data/forms_inline/
// make_forms_capture.py) replayed from the program's start-up state, whole
// and a byte at a time: the screen and the replies are those the program
// gave before the forms drawn in the terminal window had their keys, mouse,
// painter and replies (kept beside the capture). The value line after the
// form is the forms window's: the terminal shows only what follows its end.
TEST(InlineModeOff, FormsCaptureReplaysAsBefore)
{
    const std::string dir = std::string(MORVEX_TEST_DATA) + "/forms_inline/";
    const std::string bytes = mvtest::ReadFileBytes(dir + "forms_capture.bin");
    const std::string dump = mvtest::ReadFileBytes(dir + "forms_capture.dump");
    ASSERT_FALSE(bytes.empty());
    ASSERT_FALSE(dump.empty());
    struct Case {
        std::size_t chunk;
        const char* replies;
    };
    for (const Case c : {Case{0, "forms_capture.replies"}, Case{1, "forms_capture_bytewise.replies"}}) {
        SCOPED_TRACE(c.chunk);
        mvtest::TestApp app;
        const ReplayOutput out = ReplayHostBytes(*app, bytes, c.chunk, false, ReplayStart::ProgramStartUp);
        EXPECT_FALSE(app->formsInline.InTerminalFormsMode());
        EXPECT_EQ(out.replies, mvtest::ReadFileBytes(dir + c.replies));
        EXPECT_EQ(out.dump, dump);
    }
}

TEST(InlineModeOff, HostFormSequencesChangeNothing)
{
    mvtest::TestApp app(300);
    mvtest::OnlineRecordingLink(*app);
    app->host.Replies.MarkHostReady();
    RawRendering(app->render).BackDC = QImage(64, 64, QImage::Format_RGB32);
    RawRendering(app->render).BackDC.fill(0xFF000000u);
    const QImage before = app->render.BackDC().copy();
    const int textColor = app->render.TermTextColor();
    for (const std::string seq : {"%k0F", "%k1F"}) {
        app->comm.ReceiveFromLink(ESC + seq + "/BOX (0 0 10 10 FILL 255)\r\n/TERM (FULLBRIGHT 255)\r\n" + ESC + "%kC");
        app->host.PollingCommBuffer();
        app->comm.ReceiveFromLink(ESC + "%kR");
        app->host.PollingCommBuffer();
    }
    EXPECT_FALSE(app->formsInline.InTerminalFormsMode());
    EXPECT_EQ(app->formsInline.buildbackform(), 0);
    EXPECT_EQ(app->render.BackDC(), before);
    EXPECT_EQ(app->render.TermTextColor(), textColor);
    EXPECT_EQ(app->formsInline.Objects().ObjectCount(), 0);
    EXPECT_FALSE(app->formsInline.Script().Finished()) << "no script ran";
}

TEST(InlineModeOff, SwitchedOnByATestOnly)
{
    mvtest::TestApp app;
    app->shell.Files().MakeProgramFolders();
    mvtest::WriteFileBytes(app.home() + "/cache/form.txt", "/BACKGROUND (FILL 255)\r\n/CHECK (10 10 OK)\r\n");
    RawRendering(app->render).BackDC = QImage(100, 700, QImage::Format_RGB32);
    RawRendering(app->render).BackDC.fill(0xFF000000u);
    EXPECT_EQ(app->formsInline.buildbackform(), 0);
    EXPECT_EQ(app->render.BackDC().pixel(50, 50) & 0xFFFFFFu, 0u);
    mv::RawFormsInline(app->formsInline).InTerminalFormsMode = true;
    app->formsInline.buildbackform();
    EXPECT_EQ(app->render.BackDC().pixel(50, 50) & 0xFFFFFFu, 0xFF0000u);
    EXPECT_EQ(app->formsInline.Objects().ObjectCount(), 1);
    app->formsInline.ExitPlexaMode();
    EXPECT_FALSE(app->formsInline.InTerminalFormsMode());
    app->formsInline.InitPlexaObjects();
    EXPECT_EQ(app->formsInline.Objects().ObjectCount(), 0);
}

} // namespace
