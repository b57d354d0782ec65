// The caption, tab-order, function-key and resource lines, and the end of a
// run: tab order, first focus, function-key binding, the debug lines.
#include "ObjectsFixture.h"


using namespace mv::forms;
using namespace objectstest;

class EndOfRunTest : public ObjectsTest {};

TEST_F(EndOfRunTest, NamedTabOrder)
{
    Form("/CHECK (10 10 A)\r\n/CHECK (10 30 B)\r\n/TABORDER (B|a)\r\n/CHECK (10 50 C)\r\n");
    // The named order, the default one not built; C came too late.
    EXPECT_EQ(TabNames(), (std::vector<std::string>{"B", "A"}));
    EXPECT_EQ(model.CurFocusObj(), model.GetObjectIndexByName("B"));

    Form("/CHECK (10 10 A)\r\n/CHECK (10 30 B)\r\n/TABORDER ( B || | A |)\r\n/TABORDER (B)\r\n");
    // Blanks and empty entries are passed over; later lines add to the order.
    EXPECT_EQ(TabNames(), (std::vector<std::string>{"B", "A", "B"}));

    Form("/TABORDER (late)\r\n/CHECK (10 10 late)\r\n/CHECK (10 30 other)\r\n/NEWTABORDER (other)\r\n");
    // Nothing resolved: the default order is built at the end.
    EXPECT_EQ(TabNames(), (std::vector<std::string>{"late", "other"}));
}

TEST_F(EndOfRunTest, TabOrderNamesARadioGroupByItsLowestMember)
{
    Form("/RADIO (10 10 g 4)\r\n/RADIO (10 30 g 2)\r\n/BUTTON (50 50 90 70 go)\r\n/TABORDER (go|G)\r\n");
    ASSERT_EQ(model.TabCount(), 2);
    EXPECT_EQ(model.EntryType(model.TabEntry(2)), kRadio);
    EXPECT_EQ(model.EntryIndex(model.TabEntry(2)), 2);
}

TEST_F(EndOfRunTest, ARunPastItsTimeLimitInsideATabOrderLineEndsInThatLine)
{
    // A clock that every look at it moves on by a tenth of a second: the
    // run's ten seconds are over after about a hundred looks, long before
    // the line's 400 names are all taken.
    double now = 0;
    script.Calls().Clock = [&] { return now += 0.1; };
    int beeps = 0;
    script.Calls().Beep = [&] { ++beeps; };
    std::vector<std::string> log;
    script.Calls().Debug = [&](DebugCategory, const std::string& type, const std::string& text) {
        log.push_back(type + " " + text);
    };
    std::string names;
    for (int i = 0; i < 200; ++i) names += "b|a|";
    Form("/CHECK (10 10 A)\r\n/CHECK (10 30 B)\r\n/TABORDER (" + names + ")\r\n/CHECK (10 50 C)\r\n");

    // The line took the names it reached, in their order, and the run ended
    // with it: C was never made, and the end of the run still gave the
    // first focus.
    EXPECT_GT(model.TabCount(), 2);
    EXPECT_LT(model.TabCount(), 200);
    for (int p = 1; p <= model.TabCount(); ++p)
        EXPECT_EQ(model.TabEntry(p), model.GetObjectIndexByName(p % 2 ? "B" : "A")) << p;
    EXPECT_EQ(model.GetObjectIndexByName("C"), 0);
    EXPECT_EQ(model.CurFocusObj(), model.GetObjectIndexByName("B"));
    EXPECT_TRUE(script.CutShort());
    EXPECT_EQ(beeps, 1);
    EXPECT_NE(std::find(log.begin(), log.end(), "status InterpretScript stopped at line 3 after 10 seconds"),
              log.end());
}

TEST_F(EndOfRunTest, FunctionKeysBindButtons)
{
    Form("/F3 \"Send\"\r\n/F1 ( help )\r\n/F12 (none)\r\n/F13 (x)\r\n/F0 (x)\r\n"
         "/BUTTON (10 10 50 30 other)\r\n/BUTTON (10 40 50 60 SEND)\r\n/BUTTON (10 70 50 90 send)\r\n"
         "/BUTTON (60 10 90 30 Help)\r\n");
    EXPECT_EQ(model.FunctionKey()[2], "Send");
    EXPECT_EQ(model.FunctionKey()[0], "help");
    EXPECT_EQ(model.FunctionKey()[11], "none");
    EXPECT_EQ(model.FunctionObj()[2], 2);  // the first button of that action, in another case
    EXPECT_EQ(model.FunctionObj()[0], 4);
    EXPECT_EQ(model.FunctionObj()[11], 0);
    for (int n : {1, 3, 4, 5, 6, 7, 8, 9, 10}) EXPECT_EQ(model.FunctionKey()[static_cast<size_t>(n)], "") << n;
}

TEST_F(EndOfRunTest, CaptionAndResources)
{
    std::vector<std::string> captions;
    std::vector<std::string> fetched;
    script.Calls().SetCaption = [&](const std::string& c) { captions.push_back(c); };
    script.Calls().DownloadResources = [&] {
        EXPECT_TRUE(model.IgnorePaintEvent());
        fetched.push_back(model.ResourceServer() + "|" + std::to_string(model.ResourcePort()) + "|" +
                          script.ResourceList() + "|" + model.ResourceUser() + "|" + model.ResourcePassword() +
                          (model.ResourcePassive() ? "|passive" : ""));
    };
    Form("/CAPTION ( Order Entry )\r\n"
         "/RESOURCESERVER (early.example PORT 21)\r\n"
         "/RESOURCES (logo.bmp  \"big pic.bmp\")\r\n/RESOURCES (b.wav)\r\n"
         "/RESOURCESERVER (ftp://files PORT 2121 PASSIVE USER Ann PASSWORD \"p w\")\r\n"
         "/RESOURCESERVER (http://files)\r\n"
         "/RESOURCESERVER (http://files PORT 70000)\r\n");
    EXPECT_EQ(script.Caption(), " Order Entry ");
    EXPECT_EQ(captions, (std::vector<std::string>{" Order Entry "}));
    EXPECT_EQ(script.ResourceList(), "logo.bmp big pic.bmp b.wav ");
    // Nothing fetched before a resource was named; each later server line
    // fetches once, its settings reset first.
    EXPECT_EQ(fetched, (std::vector<std::string>{
                           "ftp://files|2121|logo.bmp big pic.bmp b.wav |Ann|p w|passive",
                           "http://files|0|logo.bmp big pic.bmp b.wav ||",
                           "http://files|0|logo.bmp big pic.bmp b.wav ||",
                       }));
    EXPECT_FALSE(model.IgnorePaintEvent());
    // The next run starts with no resources.
    Form("/CAPTION (x)\r\n");
    EXPECT_EQ(script.ResourceList(), "");
}

TEST_F(EndOfRunTest, ServerPortIsAnyTcpPort)
{
    // The port a line leaves after PORT 2121 and then PORT with the value.
    const std::pair<const char*, int> cases[] = {
        {"42111", 42111}, {"65535", 65535}, {"1", 1}, {"32767", 32767}, {"32768", 32768}, {"80.5", 80},
        {"81.5", 82}, {"0", 2121}, {"-21", 2121}, {"65536", 2121}, {"99999999999", 2121}, {"x", 2121},
    };
    for (const auto& [value, port] : cases) {
        SCOPED_TRACE(value);
        int seen = -1;
        script.Calls().DownloadResources = [&] { seen = model.ResourcePort(); };
        Form(std::string("/RESOURCES (a.gif)\r\n/RESOURCESERVER (ftp://files PORT 2121 PORT ") + value + ")\r\n");
        EXPECT_EQ(model.ResourcePort(), port);
        EXPECT_EQ(seen, port);
    }
}

TEST_F(EndOfRunTest, AFormWithoutFocusableObjects)
{
    Form("/DISPLAYFIELD (10 10 5 a)\r\n/MAP (0 0 50 50 m)\r\n");
    EXPECT_EQ(model.TabCount(), 0);
    EXPECT_EQ(model.CurFocusObj(), 0);
}

TEST_F(EndOfRunTest, AfterRunHookAndRebuildFocus)
{
    int runs = 0;
    script.Calls().AfterRun = [&] { ++runs; };
    Form("/CHECK (10 10 a)\r\n/CHECK (10 30 b)\r\n");
    EXPECT_EQ(runs, 1);
    // A rebuild keeps the focused object and the values.
    model.SetCurFocusObj(model.GetObjectIndexByName("b"));
    model.CheckAt(2)->Value = kTrue;
    model.SavePlexaState(0, 0);
    model.InitializeObjects();
    script.SetRebuildForm(true);
    Run("/CHECK (10 10 a)\r\n/CHECK (10 30 b)\r\n", false);
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(model.CurFocusObj(), model.GetObjectIndexByName("b"));
    EXPECT_EQ(model.TabIndex(), 2);
    EXPECT_EQ(model.CheckAt(2)->Value, kTrue);
    EXPECT_EQ(DataPx(14, 34), 0);  // the mark drawn again
}

TEST_F(EndOfRunTest, ARunPastItsTimeLimitEndsAtTheLineItReached)
{
    // A clock that a line moves on: each /CHECK line takes four seconds.
    double now = 100.0;
    script.Calls().Clock = [&] { return now; };
    int beeps = 0;
    script.Calls().Beep = [&] { ++beeps; };
    std::vector<std::string> log;
    script.Calls().Debug = [&](DebugCategory, const std::string& type, const std::string& text) {
        log.push_back(type + " " + text);
    };
    struct Slow : TextScriptLines {
        using TextScriptLines::TextScriptLines;
        double* clock = nullptr;
        bool ReadLine(std::string& line) override
        {
            const bool more = TextScriptLines::ReadLine(line);
            if (more && line.rfind("/CHECK", 0) == 0) *clock += 4.0;
            return more;
        }
    };
    const std::string text = "/CHECK (10 10 A)\r\n/CHECK (10 30 B)\r\n/CHECK (10 50 C)\r\n"
                             "/CHECK (10 70 D)\r\n/F1 (late)\r\n";
    struct Case {
        double limit;
        std::vector<std::string> tabs;  // the objects made, in tab order
        bool cut;
    };
    for (const Case& c : {Case{10.0, {"A", "B", "C"}, true}, Case{17.0, {"A", "B", "C", "D"}, false}}) {
        SCOPED_TRACE(c.limit);
        script.SetRunTimeLimit(c.limit);
        beeps = 0;
        log.clear();
        model.InitializeObjects();
        MakeLayers(320, 240);
        Slow lines(text);
        lines.clock = &now;
        script.SetNewFormLoaded(true);
        script.InterpretScript(lines);

        // The end of the run built the tab order of what was made and gave
        // the first focus.
        EXPECT_EQ(TabNames(), c.tabs);
        EXPECT_EQ(model.CurFocusObj(), model.GetObjectIndexByName("A"));
        EXPECT_FALSE(script.NewFormLoaded());
        EXPECT_EQ(script.CutShort(), c.cut);
        EXPECT_EQ(beeps, c.cut ? 1 : 0);
        EXPECT_EQ(model.FunctionKey()[0], c.cut ? "" : "late");
        const bool logged = std::find(log.begin(), log.end(),
                                      "status InterpretScript stopped at line 3 after 10 seconds") != log.end();
        EXPECT_EQ(logged, c.cut);
        EXPECT_EQ(log.back(), "exit InterpretScript");
    }
}
