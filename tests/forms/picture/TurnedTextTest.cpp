// Text through a turned painter: DrawPainterText gives the picture Qt's own
// drawText gives, for the program's bitmap faces and for outline faces, and
// a form of turned text keeps no memory of the glyphs it drew.
#include "PictureFixture.h"
#include "forms/TurnedText.h"

#include <QFileInfo>
#include <QFontDatabase>
#include <QPainter>
#include <QTemporaryDir>

#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace picturetest;

namespace {

struct FontCase {
    const char* face;
    int size;
    bool bold, italic, underline, strikeOut;
};

QFont FontOf(const FontCase& c)
{
    QFont f(QString::fromLatin1(c.face));
    f.setPixelSize(c.size);
    f.setStyleStrategy(QFont::NoAntialias);
    f.setBold(c.bold);
    f.setItalic(c.italic);
    f.setUnderline(c.underline);
    f.setStrikeOut(c.strikeOut);
    return f;
}

QString AllBytes()
{
    QString s;
    for (int b = 1; b < 256; ++b) s += QChar(b);
    return s;
}

// The text drawn at (ox, oy) turned by the angle, by Qt or by DrawPainterText.
QImage Drawn(const QFont& font, double degrees, int ox, int oy, const QPointF& at, const QString& text, bool own)
{
    QImage img(420, 420, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    p.setRenderHint(QPainter::TextAntialiasing, false);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setFont(font);
    p.setPen(QColor(0, 0, 102));
    p.translate(ox, oy);
    p.rotate(-degrees);
    if (own) mv::forms::DrawPainterText(p, at, text);
    else p.drawText(at, text);
    return img;
}

} // namespace

class TurnedTextTest : public PictureTest {};

TEST_F(TurnedTextTest, TheSamePictureAsQtAtEveryAngle)
{
    const FontCase fonts[] = {
        {"MORVEX2", 16, false, false, false, false}, {"MORVEX1", 12, false, false, true, false},
        {"MORVEX3", 20, true, false, false, true},   {"MORVEX4", 26, false, true, true, true},
        {"Morvex Large", 20, false, false, false, false}, {"MVLINE2", 16, false, false, true, false},
        {"MORVEX2", 9, false, false, true, true},    {"MORVEX2", 70, false, false, true, false},  // drawn as outlines
        {"Morvex Printer", 18, false, false, true, true},  // an outline face
    };
    const QString texts[] = {QStringLiteral("Hello World MW"), QStringLiteral("tab\tbed\t\tend \xad soft"), AllBytes()};
    const double angles[] = {0.1, 1, 30, 45, 89.9, 90, 135, 180, 200.5, 270, 300, 359.9, -45};
    for (const FontCase& fc : fonts) {
        const QFont font = FontOf(fc);
        for (const QString& text : texts)
            for (double a : angles)
                for (const QPointF at : {QPointF(0, 0), QPointF(-37, 11), QPointF(5, -3)}) {
                    const QImage want = Drawn(font, a, 210, 200, at, text, false);
                    const QImage got = Drawn(font, a, 210, 200, at, text, true);
                    ASSERT_EQ(got, want) << fc.face << " " << fc.size << " at " << a << " degrees, text "
                                         << text.left(12).toStdString() << ", at " << at.x() << "," << at.y();
                }
    }
}

namespace {

// The peak resident memory in KB of morvex-formshot drawing the form, or -1
// when it could not be run or did not end within a minute.
long FormShotPeakKb(const std::string& form, const std::string& out)
{
    const std::string tool = MORVEX_BUILD_DIR "/morvex-formshot";
    std::vector<char*> argv{const_cast<char*>(tool.c_str()), const_cast<char*>(form.c_str()),
                            const_cast<char*>(out.c_str()), nullptr};
    pid_t pid = 0;
    if (posix_spawn(&pid, tool.c_str(), nullptr, nullptr, argv.data(), environ) != 0) return -1;
    int status = 0;
    rusage usage{};
    for (int waited = 0; waited < 600; ++waited) {
        const pid_t r = wait4(pid, &status, WNOHANG, &usage);
        if (r == pid) return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? usage.ru_maxrss : -1;
        if (r < 0) return -1;
        usleep(100000);
    }
    kill(pid, SIGKILL);
    wait4(pid, &status, 0, &usage);
    return -1;
}

// 4,000 lines of 500 glyphs in MORVEX2 at the angle (random text, the same
// for every angle).
std::string WriteForm(const QString& folder, int tenths)
{
    const std::string path = folder.toStdString() + "/turned" + std::to_string(tenths) + ".txt";
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return {};
    std::fprintf(f, "/BACKGROUND (FILL 100 100 100 HEIGHT 600 WIDTH 800)\r\n");
    std::fprintf(f, "/FONT (FACE MORVEX2 SIZE 16 COLOR 0 0 40 ANGLE %d.%d)\r\n", tenths / 10, tenths % 10);
    unsigned seed = 7;
    for (int line = 0; line < 4000; ++line) {
        std::string text;
        for (int i = 0; i < 500; ++i) {
            seed = seed * 1103515245u + 12345u;
            text += static_cast<char>(33 + (seed >> 16) % 94);
        }
        std::fprintf(f, "/TEXT (%d %d LJ %s)\r\n", line * 37 % 800, line * 53 % 600, text.c_str());
    }
    std::fclose(f);
    return path;
}

} // namespace

// Drawing the glyphs of a bitmap face at an angle costs no memory that stays:
// a form of two million turned glyphs peaks at most 60 MB above the same
// form upright (Qt's own turned drawing kept about 110 bytes a glyph).
TEST_F(TurnedTextTest, TurnedGlyphsKeepNoMemory)
{
    if (!QFileInfo::exists(QStringLiteral(MORVEX_BUILD_DIR "/morvex-formshot")))
        GTEST_SKIP() << "morvex-formshot is not built";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string upright = WriteForm(dir.path(), 0), turned = WriteForm(dir.path(), 300);
    ASSERT_FALSE(upright.empty());
    ASSERT_FALSE(turned.empty());
    const long uprightKb = FormShotPeakKb(upright, dir.filePath("upright.png").toStdString());
    const long turnedKb = FormShotPeakKb(turned, dir.filePath("turned.png").toStdString());
    ASSERT_GT(uprightKb, 0);
    ASSERT_GT(turnedKb, 0);
    EXPECT_LE(turnedKb - uprightKb, 60 * 1024) << "upright " << uprightKb << " KB, turned " << turnedKb << " KB";
}
