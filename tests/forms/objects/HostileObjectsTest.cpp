// Objects whose numbers a hostile host chose: coordinates at the edges of
// their range, field lengths of two billion cells. Their drawing keeps its
// arithmetic in range (the sanitized build stops on any overflow), and the
// picture of such a form costs no more memory and time than a plain one.
#include "ObjectsFixture.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <fstream>
#include <sstream>

using namespace mv::forms;
using namespace objectstest;

class HostileObjectsTest : public ObjectsTest {};

TEST_F(HostileObjectsTest, ObjectsAtTheEdgesOfTheNumberRangeLeaveTheLayerWhite)
{
    // Every one of these lies (almost) wholly off the layer; the parts of a
    // box whose far corner wrapped round would cross it.
    const char* const lines[] = {
        "/CHECK (2147483647 10 a)",
        "/CHECK (10 2147483640 b)",
        "/CHECK (2147483640 2147483647 c)",
        "/CHECK (-2147483648 -2147483648 d)",
        "/RADIO (2147483647 2147483647 e 1)",
        "/RADIO (-2147483648 10 e 2)",
        "/BUTTON (2147483600 10 2147483647 40 ok)",
        "/BUTTON (-2147483648 -2147483648 2147483647 -2147483600 cancel)",
        "/MAP (2147483647 2147483647 -2147483648 -2147483648 map)",
        "/ENTRYBOX (2147483647 10 2147483647 f RJ FIELDSTYLE OUTLINE FIELDPENWIDTH 3)",
        "/ENTRYBOX (10 2147483647 20 g DISPLAYLINES 2147483647 FIELDSTYLE UNDERLINE)",
        "/PICKLIST (2147483647 2147483647 2147483647 h)",
        "/MULTIPICK (-2147483648 2147483647 -2147483648 i DISPLAYLINES 2147483647)",
        "/DISPLAYFIELD (2147483647 -2147483648 2147483647 j CJ FIELDSTYLE OUTLINE)",
    };
    for (int step = 1; step <= 4; ++step) {
        for (const char* line : lines) {
            SCOPED_TRACE(std::to_string(step) + ": " + line);
            script.SetSizeStep(step);
            layers.DeletePXBitmaps();
            Form(std::string(line) + "\r\n");
            // The values too: a mark, a dot and texts.
            for (int i = 1; i <= model.ObjectCount(); ++i) {
                const int k = model.EntryIndex(i);
                switch (model.EntryType(i)) {
                case kCheck: model.CheckAt(k)->Value = kTrue; break;
                case kRadio: model.RadioAt(k)->Value = kTrue; break;
                case kEntryBox: model.CursorAt(k)->Text = "value"; break;
                default: break;
                }
            }
            if (DisplayFieldRecord* d = model.DisplayFieldAt(1)) d->Text = "value";
            script.DisplayObjValues();
            EXPECT_EQ(CountNotWhiteOn(layers.background, 0, 0, 319, 239), 0);
            EXPECT_EQ(CountNotWhiteOn(layers.data, 0, 0, 319, 239), 0);
        }
    }
}

namespace {

// A child program held to a memory and a time bound: it is killed as soon
// as its resident memory passes the bound or it runs past its time.
struct BoundedRun {
    bool finished = false;
    int exitCode = -1;
    long peakKb = 0;
    std::string why;  // why it was killed
    std::string error;
};

long ResidentKb(qint64 pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
    return 0;
}

BoundedRun RunBounded(const QString& program, const QStringList& args, long memoryKb, int timeMs)
{
    BoundedRun r;
    QProcess p;
    p.start(program, args);
    if (!p.waitForStarted(10000)) {
        r.why = "did not start";
        return r;
    }
    QElapsedTimer clock;
    clock.start();
    while (!p.waitForFinished(20)) {
        r.peakKb = std::max(r.peakKb, ResidentKb(p.processId()));
        if (r.peakKb > memoryKb) r.why = "memory above " + std::to_string(memoryKb) + " kB";
        else if (clock.elapsed() > timeMs) r.why = "running after " + std::to_string(timeMs) + " ms";
        if (!r.why.empty()) {
            p.kill();
            p.waitForFinished(10000);
            return r;
        }
    }
    r.finished = p.exitStatus() == QProcess::NormalExit;
    r.exitCode = p.exitCode();
    r.error = p.readAllStandardError().toStdString();
    return r;
}

void Write(const QString& path, const std::string& text)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text.data(), static_cast<qint64>(text.size()));
}

} // namespace

TEST(HostileFieldLengths, APictureOfHugeFieldsStaysWithinMemoryAndTime)
{
    const QString tool = QStringLiteral(MORVEX_BUILD_DIR "/morvex-formshot");
    if (!QFileInfo::exists(tool)) GTEST_SKIP() << "morvex-formshot is not built";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // A right-aligned text that a field of 100 million cells ends at the
    // same place as a field of one cell at x = 100.
    const std::string farLeft = std::to_string(100 - 8 * (100'000'000 - 1));
    struct Case {
        const char* name;
        std::string form, values;
    };
    const Case cases[] = {
        {"centred display field", "/DISPLAYFIELD (10 10 2147483647 status CJ)\r\n", "status:x\r\n"},
        {"right-aligned entry box", "/ENTRYBOX (10 10 2147483647 colour RJ)\r\n", "colour:x\r\n"},
        {"many lines", "/ENTRYBOX (10 10 2147483647 e RJ DISPLAYLINES 2147483647)\r\n"
                       "/DISPLAYFIELD (10 100 2147483647 d CJ DISPLAYLINES 2147483647)\r\n",
         "e:a\rb\rc\r\nd:x y z\r\n"},
        {"pick lists", "/PICKLIST (10 10 2147483647 p)\r\n/MULTIPICK (10 60 2147483647 m DISPLAYLINES 2147483647)\r\n",
         "p:one|two|*|two|\r\nm:a|b|c|*|a|c|\r\n"},
        {"check box at the edge", "/CHECK (2147483647 10 a)\r\n/CHECK (10 2147483640 b)\r\n", "a:T\r\nb:T\r\n"},
        {"pens two billion wide", "/ENTRYBOX (10 10 5 k FIELDSTYLE OUTLINE FIELDPENWIDTH 2147483647)\r\n"
                                  "/DISPLAYFIELD (10 50 5 l FIELDSTYLE UNDERLINE FIELDPENWIDTH 2147483647)\r\n"
                                  "/LINE (0 0 100 100 PENWIDTH 2147483647)\r\n",
         "k:x\r\nl:y\r\n"},
        {"text moved in from far left", "/DISPLAYFIELD (" + farLeft + " 10 100000000 s RJ)\r\n"
                                        "/DISPLAYFIELD (100 100 1 t RJ)\r\n",
         "s:x\r\nt:x\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString form = dir.filePath("form.txt"), values = dir.filePath("values.txt"),
                      out = dir.filePath("out.png");
        QFile::remove(out);
        Write(form, c.form);
        Write(values, c.values);
        // A plain form's picture takes a few tens of megabytes (a few
        // hundred under the sanitizers) and well under a second.
        const BoundedRun r = RunBounded(tool, {"--values", values, form, out}, 1'500'000, 60'000);
        ASSERT_TRUE(r.why.empty()) << r.why;
        EXPECT_TRUE(r.finished);
        EXPECT_EQ(r.exitCode, 0) << r.error;
        const QImage picture(out);
        ASSERT_EQ(picture.size(), QSize(800, 600));
        if (std::string(c.name) == "text moved in from far left") {
            // Both x's are drawn alike, 90 rows apart.
            int inked = 0;
            for (int y = 0; y < 40; ++y)
                for (int x = 80; x < 140; ++x) {
                    EXPECT_EQ(picture.pixel(x, y), picture.pixel(x, y + 90)) << x << "," << y;
                    if (picture.pixel(x, y) != qRgb(255, 255, 255)) ++inked;
                }
            EXPECT_GT(inked, 0);
        }
    }
}
