// Terminal, sound, image and resource commands of the forms drawn into the
// terminal window, with the sound port's recording twin.

#include "forms_inline/BlendImage.h"
#include "forms_inline/FormsInline.h"
#include "forms_inline/InlineScript.h"
#include "support/TestApp.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QTest>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <utime.h>

using namespace mv;

namespace {

// Everything one script run needs: a temporary directory, the cache folder inside it, a black
// picture of 400 by 400 to draw on, and a sound port that only records. Members are built in the
// order they are declared, so objs and layout must stay above script, which is constructed from
// them. Calling the fixture with a text runs it as one script on the canvas; a second call is a
// new run on the same objects and picture.
struct Fixture {
    QTemporaryDir dir;
    std::string cache;
    InlineObjects objs;
    int layout = 0;
    InlineScript script{objs, layout};
    RecordingSoundPort sound;
    QImage back{400, 400, QImage::Format_RGB32};
    InlineCanvas canvas;
    Fixture()
    {
        // The cache is a subfolder, so a name such as ../x leads to a place that still lies inside
        // the temporary directory and goes away with it.
        cache = dir.path().toStdString() + "/cache";
        QDir().mkpath(QString::fromStdString(cache));
        objs.Clear();
        // A new QImage has undefined pixels. Filled with opaque black, each pixel that no command
        // touched reads 0 once the alpha byte is masked off.
        back.fill(0xFF000000u);
        canvas.Back = &back;
        canvas.CacheFolder = cache;
        script.SetSound(&sound);
    }
    void Put(const std::string& name, const std::string& bytes = "x")
    {
        mvtest::WriteFileBytes(cache + "/" + name, bytes);
    }
    bool Exists(const std::string& name) const { return QFile::exists(QString::fromStdString(cache + "/" + name)); }
    void operator()(const std::string& text) { script.Run(text, canvas); }
};

// The colour, column and cursor setters append to one list, so a test can check their order as
// well as their values. The text origin is only stored, and so never shows up in calls.
struct RecordingTerminal : InlineTerminal {
    std::vector<std::string> calls;
    int ox = 8, oy = 8;
    void SetTextColor(int c) override { calls.push_back("text " + std::to_string(c)); }
    void SetHalfBrightColor(int c) override { calls.push_back("half " + std::to_string(c)); }
    void SetBackColor(int c) override { calls.push_back("back " + std::to_string(c)); }
    void SetCurTextColor(int c) override { calls.push_back("cur " + std::to_string(c)); }
    void SetVisibleCols(int n) override { calls.push_back("cols " + std::to_string(n)); }
    void SetTextOrigin(int x, int y) override { ox = x, oy = y; }
    int TextOriginX() const override { return ox; }
    int TextOriginY() const override { return oy; }
    void SetCursorStyle(int s) override { calls.push_back("cursor " + std::to_string(s)); }
};

TEST(InlineCommands, TermAndTextFontColor)
{
    Fixture f;
    RecordingTerminal t;
    f.canvas.Term = &t;
    f.canvas.FontScale = 1.25;
    f("/TERM (NOCOLOR 0 FULLBRIGHT 16777215 ROWS 20 FONT 9 WIDTH 132 XOFFSET 10 HALFBRIGHT 255)\n"
      "/TEXTFONTCOLOR ()\n/TEXTFONTCOLOR (65280)\n");
    // The calls follow the order of the words in the script. ROWS, FONT and XOFFSET leave no entry
    // here, and neither does the empty TEXTFONTCOLOR; the one with a value sets the current colour
    // first and then the text colour.
    EXPECT_EQ(t.calls, (std::vector<std::string>{"back 0", "text 16777215", "cols 132", "half 255", "cur 65280",
                                                 "text 65280"}));
    EXPECT_EQ(f.script.RowsOverride(), 20);
    EXPECT_EQ(t.ox, 12) << "12.5 rounds to the even 12";
    // No vertical offset was given, so the starting value stays.
    EXPECT_EQ(t.oy, 8);
}

TEST(InlineCommands, PlayThroughTheCacheFolderOnly)
{
    Fixture f;
    f.Put("chime.wav");
    f.Put("tune.mid");
    f("/PLAY (CHIME.WAV)\n/PLAY (TUNE.MID DELAY 2)\n/PLAY (NOTES.TXT)\n/PLAY (../x.wav)\n"
      "/PLAY (C:\\SOUND.DIR\\X.WAV)\n/PLAY (MISSING.WAV)\n");
    // CHIME.WAV finds chime.wav, and the path opened carries the name as it is on disk. Each kind
    // of sound is closed before it is opened, even the first time. The last four names leave no
    // call at all, not even a Close.
    EXPECT_EQ(f.sound.Calls, (std::vector<std::string>{"Close WAV", "Open WAV " + f.cache + "/chime.wav", "Play WAV",
                                                       "Close MID", "Open MID " + f.cache + "/tune.mid",
                                                       "Play MID"}));
    EXPECT_EQ(f.script.WaveTimerInterval(), 0);
    EXPECT_EQ(f.script.MidiTimerInterval(), 0) << "the timer is disarmed once play has started";
}

TEST(InlineCommands, SoundWaitEndsAtLengthPlusGraceWithoutPosition)
{
    Fixture f;
    f.Put("chime.wav");
    f.sound.Length[0] = 300;
    int done = 0;
    f.script.SetOnFinished([&] { ++done; });
    QElapsedTimer clock;
    clock.start();
    f("/PLAY (CHIME.WAV)\n/WAITUNTIL (WAVEDONE)\n");
    EXPECT_EQ(f.script.WaitTime(), 300);
    // The wait runs on timers, so the event loop has to turn here; the macro does that while it
    // polls.
    QTRY_VERIFY_WITH_TIMEOUT(done == 1, 4000);
    EXPECT_GE(clock.elapsed(), 2200) << "the position never moved: length plus the grace";
    // With the position moving, the wait ends at the end of play.
    Fixture g;
    g.Put("chime.wav");
    g.sound.Length[0] = 300;
    g.sound.Position[0] = 300;
    int gd = 0;
    g.script.SetOnFinished([&] { ++gd; });
    clock.restart();
    g("/PLAY (CHIME.WAV)\n/WAITUNTIL (END)\n");
    QTRY_VERIFY_WITH_TIMEOUT(gd == 1, 2000);
    // The limit lies well below the 2200 ms the first half needs at least, so a wait that still
    // added the grace would fail here.
    EXPECT_LT(clock.elapsed(), 1500);
}

TEST(InlineCommands, ImageCopyScaleAndBlend)
{
    Fixture f;
    // Red except for one green corner pixel, which shows which way up the picture lands and later
    // serves as the mask colour.
    QImage logo(4, 2, QImage::Format_RGB32);
    logo.fill(0xFFFF0000u);
    logo.setPixel(0, 0, 0xFF00FF00u);
    ASSERT_TRUE(logo.save(QString::fromStdString(f.cache + "/LOGO.BMP")));
    f("/IMAGE (10 20 logo.bmp)\n");
    EXPECT_EQ(f.back.pixel(10, 20) & 0xFFFFFFu, 0x00FF00u);
    // The 4 by 2 logo at (10, 20) covers x 10 to 13 and y 20 to 21, so this is its last pixel and
    // the next check is the first one outside.
    EXPECT_EQ(f.back.pixel(13, 21) & 0xFFFFFFu, 0xFF0000u);
    EXPECT_EQ(f.back.pixel(14, 21) & 0xFFFFFFu, 0u);
    // SIZE wins over XSIZE: twice in both directions.
    f.back.fill(0xFF000000u);
    f("/IMAGE (0 100 LOGO.BMP SIZE 2 XSIZE 3)\n");
    // Doubled, the logo is 8 by 4 and ends at (7, 103). Had XSIZE 3 counted, the width would be 12
    // and x 8 would be red.
    EXPECT_EQ(f.back.pixel(7, 103) & 0xFFFFFFu, 0xFF0000u);
    EXPECT_EQ(f.back.pixel(8, 103) & 0xFFFFFFu, 0u);
    EXPECT_EQ(f.back.pixel(7, 104) & 0xFFFFFFu, 0u);
    // XSIZE alone stretches the width only.
    f.back.fill(0xFF000000u);
    f("/IMAGE (0 200 LOGO.BMP XSIZE 3)\n");
    // Three times the width and the same height gives 12 by 2, ending at (11, 201).
    EXPECT_EQ(f.back.pixel(11, 201) & 0xFFFFFFu, 0xFF0000u);
    EXPECT_EQ(f.back.pixel(12, 201) & 0xFFFFFFu, 0u);
    EXPECT_EQ(f.back.pixel(11, 202) & 0xFFFFFFu, 0u);
    // MASK 1 1 makes the green corner the key colour; TRANSPARENCY 50 mixes.
    f.back.fill(0xFF0000FFu);
    f("/IMAGE (0 0 LOGO.BMP MASK 1 1 TRANSPARENCY 50)\n");
    EXPECT_EQ(f.back.pixel(0, 0) & 0xFFFFFFu, 0x0000FFu);
    // Half of 255 is 127.5, cut to 127 or 7F, for the logo's red and the background's blue alike.
    EXPECT_EQ(f.back.pixel(1, 0) & 0xFFFFFFu, 0x7F007Fu);
    // At the picture's edge: only the inside part is drawn.
    f("/IMAGE (398 398 LOGO.BMP SIZE 100)\n");
    // At 100 times its size the logo is 400 by 200, of which just 2 by 2 pixels fall inside the
    // picture.
    EXPECT_EQ(f.back.size(), QSize(400, 400));
}

TEST(InlineCommands, HostileNamesTouchNothing)
{
    Fixture f;
    const std::string outside = f.dir.path().toStdString() + "/x";
    mvtest::WriteFileBytes(outside, "keep");
    f.Put("form.txt", "/BOX (0 0 1 1)\n");
    // The name form.txt does exist in the cache and is tried in both letter cases, yet neither
    // PURGE nor IMAGE acts on it.
    f("/PURGE (../x 999999999999 form.txt 999999999999 FORM.TXT 999999999999)\n"
      "/IMAGE (0 0 ../x)\n/IMAGE (0 0 form.txt)\n/PLAY (../x.wav)\n");
    EXPECT_TRUE(QFile::exists(QString::fromStdString(outside)));
    EXPECT_TRUE(f.Exists("form.txt"));
    EXPECT_TRUE(f.sound.Calls.empty());
    EXPECT_EQ(f.back.pixel(0, 0) & 0xFFFFFFu, 0u);
}

TEST(InlineCommands, PurgeByStamp)
{
    Fixture f;
    f.Put("OLD.GIF");
    f.Put("NEW.GIF");
    auto touch = [&](const std::string& name, int y, int mo, int d, int h, int mi) {
        const QDateTime t(QDate(y, mo, d), QTime(h, mi));
        QFile file(QString::fromStdString(f.cache + "/" + name));
        // A failed ASSERT returns from the lambda only, so the lambda has to return void.
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(t, QFileDevice::FileModificationTime));
    };
    touch("OLD.GIF", 2019, 12, 31, 23, 59);
    touch("NEW.GIF", 2020, 1, 1, 0, 0);
    // The stamp is year, month, day, hour and minute. OLD.GIF is one minute older than it and
    // goes; NEW.GIF has exactly that time and stays, so only strictly older files are removed. A
    // name without a file is passed over.
    f("/PURGE (old.gif 202001010000 NEW.GIF 202001010000 MISSING.GIF 202001010000)\n");
    EXPECT_FALSE(f.Exists("OLD.GIF"));
    EXPECT_TRUE(f.Exists("NEW.GIF"));
}

// Accepts each request and keeps the callback, so the test itself decides when the transfer ends.
struct RecordingFetch : ResourceFetch {
    std::vector<ResourceRequest> requests;
    std::function<void(bool)> done;
    bool Start(const ResourceRequest& r, std::function<void(bool)> d) override
    {
        requests.push_back(r);
        done = std::move(d);
        return true;
    }
    std::string LastError() const override { return {}; }
};

TEST(InlineCommands, ResourcesAndServer)
{
    Fixture f;
    RecordingFetch fetch;
    f.script.SetFetch(&fetch);
    int finished = 0;
    f.script.SetOnFinished([&] { ++finished; });
    f("/RESOURCES (A.GIF B.WAV)\n/RESOURCES (C.BMP)\n/RESOURCESERVER (host.example PORT 2121 USER me PASSWORD pw PASSIVE)\n"
      "/RESOURCES (D.GIF)\n");
    EXPECT_EQ(f.script.ResourceList(), "A.GIF B.WAV C.BMP D.GIF ");
    ASSERT_EQ(fetch.requests.size(), 1u);
    const ResourceRequest& r = fetch.requests[0];
    EXPECT_EQ(r.Server, "host.example");
    EXPECT_EQ(r.Port, 2121);
    EXPECT_EQ(r.User, "me");
    EXPECT_EQ(r.Password, "pw");
    EXPECT_TRUE(r.Passive);
    // The request holds the names gathered up to the server command. D.GIF comes later in the
    // script, so it joins the script's list but not this request.
    EXPECT_EQ(r.ResourceList, "A.GIF B.WAV C.BMP ");
    EXPECT_TRUE(f.script.TransferPending());
    EXPECT_EQ(finished, 0) << "the end of the run waits for the fetch";
    fetch.done(true);
    QTRY_VERIFY_WITH_TIMEOUT(finished == 1, 2000);
    EXPECT_EQ(f.script.ResourceList(), "A.GIF B.WAV C.BMP D.GIF ");
    // A new run starts with an empty list.
    f("/RESOURCESERVER (host.example)\n");
    EXPECT_EQ(fetch.requests.size(), 1u) << "nothing to fetch";
}

TEST(InlineCommands, ServerPortIsAnyTcpPort)
{
    // The port a line leaves after PORT 2121 and then PORT with the value.
    const std::pair<const char*, int> cases[] = {
        {"42111", 42111}, {"65535", 65535}, {"1", 1}, {"0", 2121}, {"-21", 2121}, {"65536", 2121},
    };
    for (const auto& [value, port] : cases) {
        SCOPED_TRACE(value);
        Fixture f;
        RecordingFetch fetch;
        f.script.SetFetch(&fetch);
        f(std::string("/RESOURCES (A.GIF)\n/RESOURCESERVER (host.example PORT 2121 PORT ") + value + ")\n");
        ASSERT_EQ(fetch.requests.size(), 1u);
        EXPECT_EQ(fetch.requests[0].Port, port);
    }
}

TEST(InlineCommands, NoWaitForAFetchThatCannotStart)
{
    // Refuses and drops the callback uncalled, so the end of the run can come only from the script
    // itself.
    struct RefusingFetch : ResourceFetch {
        bool Start(const ResourceRequest&, std::function<void(bool)>) override { return false; }
        std::string LastError() const override { return "busy"; }
    } none;
    Fixture f;
    f.script.SetFetch(&none);
    int finished = 0;
    f.script.SetOnFinished([&] { ++finished; });
    f("/RESOURCES (A.GIF)\n/RESOURCESERVER (host)\n");
    EXPECT_FALSE(f.script.TransferPending());
    // Checked without turning the event loop: the finish is reported before the run returns.
    EXPECT_EQ(finished, 1) << "no wait for a fetch that did not start";
}

} // namespace
