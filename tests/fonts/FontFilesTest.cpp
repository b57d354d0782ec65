// The generated font files as Qt sees them: each registers under its face
// names, each cell face draws its glyphs exactly inside its cell, the line
// drawing joins from cell to cell, and the control-code glyphs are there
// (in the line faces, the printer face and "Morvex Large").
// A specimen of every face, every code in its cell, is written as PNG
// ($MORVEX_SPECIMEN_DIR or a temporary folder).

#include <QDir>
#include <QFile>
#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QImage>
#include <QGlyphRun>
#include <QPainter>
#include <QRawFont>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace {

const QString kFontDir = QStringLiteral(MORVEX_BUILD_DIR "/fonts/");

struct FileFaces {
    const char* file;
    QStringList families;
};

const FileFaces kFiles[] = {
    {"morvex1_.fon", {"morvex1"}},      {"morvex2_.fon", {"morvex2"}},
    {"morvex3_.fon", {"morvex3"}},      {"morvex4_.fon", {"morvex4"}},
    {"mvline1_.fon", {"mvline1"}},      {"mvline2_.fon", {"mvline2"}},
    {"mvline3_.fon", {"mvline3"}},      {"mvline4_.fon", {"mvline4"}},
    {"mvtep___.ttf", {"Morvex Printer"}}, {"mvtel___.fon", {"Morvex Large", "Morvex Large"}},
};

struct CellFace {
    const char* family;
    int w, h;
    bool line;
};

const CellFace kCellFaces[] = {
    {"morvex1", 6, 12, false},  {"morvex2", 8, 16, false},  {"morvex3", 10, 20, false},
    {"morvex4", 13, 26, false}, {"mvline1", 6, 12, true},   {"mvline2", 8, 16, true},
    {"mvline3", 10, 20, true},  {"mvline4", 13, 26, true},  {"Morvex Large", 10, 20, false},
    {"Morvex Large", 13, 26, false},
};

std::string Name(const CellFace& f)
{
    return std::string(f.family) + " " + std::to_string(f.w) + "x" + std::to_string(f.h);
}

QFont TerminalFont(const QString& family, int pixelSize)
{
    QFont f(family);
    f.setPixelSize(pixelSize);
    f.setStyleStrategy(QFont::StyleStrategy(QFont::NoAntialias | QFont::PreferBitmap
                                            | QFont::NoFontMerging));
    f.setKerning(false);
    return f;
}

// Ink of text drawn with its first cell's top-left corner at (pad, pad).
struct Ink {
    static constexpr int pad = 5;
    QImage img;
    bool at(int x, int y) const { return qGray(img.pixel(x + pad, y + pad)) < 128; }
    // Ink coordinates relative to the first cell's corner, over the whole image.
    std::vector<QPoint> points() const
    {
        std::vector<QPoint> out;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                if (qGray(img.pixel(x, y)) < 128) out.emplace_back(x - pad, y - pad);
        return out;
    }
};

Ink Draw(const QFont& font, const QString& text, int cellW, int cellH)
{
    Ink ink;
    ink.img = QImage(cellW * std::max<int>(1, text.size()) + 2 * Ink::pad, cellH + 2 * Ink::pad,
                     QImage::Format_RGB32);
    ink.img.fill(Qt::white);
    QPainter p(&ink.img);
    p.setRenderHint(QPainter::TextAntialiasing, false);
    p.setFont(font);
    p.setPen(Qt::black);
    p.drawText(Ink::pad, Ink::pad + QFontMetrics(font).ascent(), text);
    return ink;
}

QString Code(int code) { return QString(QChar(code)); }

// The same, through the font's glyph of each character, without text layout.
Ink DrawGlyphRun(const QFont& font, const QString& text, int cellW, int cellH)
{
    Ink ink;
    ink.img = QImage(cellW * std::max<int>(1, text.size()) + 2 * Ink::pad, cellH + 2 * Ink::pad,
                     QImage::Format_RGB32);
    ink.img.fill(Qt::white);
    QRawFont raw = QRawFont::fromFont(font);
    QGlyphRun run;
    run.setRawFont(raw);
    run.setGlyphIndexes(raw.glyphIndexesForString(text));
    QList<QPointF> at;
    for (int i = 0; i < text.size(); ++i) at.append(QPointF(i * cellW, raw.ascent()));
    run.setPositions(at);
    QPainter p(&ink.img);
    p.setPen(Qt::black);
    p.drawGlyphRun(QPointF(Ink::pad, Ink::pad), run);
    return ink;
}

class FontFiles : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        for (const auto& f : kFiles) ids.push_back(QFontDatabase::addApplicationFont(kFontDir + f.file));
    }
    static void TearDownTestSuite()
    {
        for (int id : ids)
            if (id >= 0) QFontDatabase::removeApplicationFont(id);
        ids.clear();
    }
    static std::vector<int> ids;
};
std::vector<int> FontFiles::ids;

TEST_F(FontFiles, EachFileRegistersItsFaces)
{
    for (size_t i = 0; i < std::size(kFiles); ++i) {
        SCOPED_TRACE(kFiles[i].file);
        ASSERT_GE(ids[i], 0);
        EXPECT_EQ(QFontDatabase::applicationFontFamilies(ids[i]), kFiles[i].families);
    }
}

TEST_F(FontFiles, FilesAreOfTheFormatTheirNameSays)
{
    for (const auto& f : kFiles) {
        SCOPED_TRACE(f.file);
        QFile file(kFontDir + f.file);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray data = file.readAll();
        if (QString(f.file).endsWith(".ttf")) {
            EXPECT_EQ(data.left(4), QByteArray("\x00\x01\x00\x00", 4));  // TrueType outlines
        } else {
            // A 16-bit Windows executable (MZ, then NE at e_lfanew).
            ASSERT_GT(data.size(), 0x40);
            EXPECT_EQ(data.left(2), "MZ");
            const auto* b = reinterpret_cast<const unsigned char*>(data.constData());
            const int ne = b[0x3C] | b[0x3D] << 8;
            ASSERT_LT(ne + 2, data.size());
            EXPECT_EQ(data.mid(ne, 2), "NE");
        }
    }
}

TEST_F(FontFiles, CellFacesHaveExactlyTheirCellSize)
{
    for (const auto& face : kCellFaces) {
        SCOPED_TRACE(Name(face));
        QFont font = TerminalFont(face.family, face.h);
        QFontInfo info(font);
        EXPECT_EQ(info.family(), face.family);
        EXPECT_EQ(info.pixelSize(), face.h);
        EXPECT_TRUE(info.fixedPitch());
        QFontMetrics fm(font);
        EXPECT_EQ(fm.ascent() + fm.descent(), face.h);
        EXPECT_EQ(fm.height(), face.h);
        for (int code = 32; code < 256; ++code)
            ASSERT_EQ(fm.horizontalAdvance(QChar(code)), face.w) << "code " << code;
    }
}

// The codes 33-255 whose glyph is blank in the text faces: DEL, the
// positions the code page leaves undefined, and the no-break space.
bool BlankCode(int code)
{
    return code == 127 || code == 0x81 || code == 0x8D || code == 0x8F || code == 0x90 || code == 0x9D
           || code == 0xA0;
}

TEST_F(FontFiles, GlyphsStayInsideTheirCell)
{
    for (const auto& face : kCellFaces) {
        SCOPED_TRACE(Name(face));
        QFont font = TerminalFont(face.family, face.h);
        const QRect cell(0, 0, face.w, face.h);
        for (int code = 33; code < 256; ++code) {
            const bool blankCode = BlankCode(code);
            // Qt's text layout hides the soft hyphen (173); its glyph is drawn
            // through a glyph run, as a terminal cell needs it.
            const auto points = code == 173
                                    ? DrawGlyphRun(font, Code(code), face.w, face.h).points()
                                    : Draw(font, Code(code), face.w, face.h).points();
            if (blankCode) {
                EXPECT_TRUE(points.empty()) << "code " << code;
                continue;
            }
            EXPECT_FALSE(points.empty()) << "code " << code << " draws nothing";
            for (const QPoint& p : points)
                ASSERT_TRUE(cell.contains(p)) << "code " << code << " inks outside its cell";
        }
    }
}

TEST_F(FontFiles, AGlyphLiesAtTheCodeOfItsByte)
{
    // Byte 128 is the euro sign of the code page: drawn as QChar(0x80); the
    // font has no character map of its own beyond the byte codes.
    for (const auto& face : kCellFaces) {
        if (face.line) continue;
        SCOPED_TRACE(Name(face));
        QFont font = TerminalFont(face.family, face.h);
        EXPECT_TRUE(QFontMetrics(font).inFont(QChar(0x80)));
        EXPECT_FALSE(Draw(font, Code(0x80), face.w, face.h).points().empty());
        // The letters of Latin-1 lie where both code pages put them.
        EXPECT_NE(Draw(font, Code(0xE9), face.w, face.h).img,
                  Draw(font, Code('e'), face.w, face.h).img);
        // A glyph run draws what the text layout draws.
        const QString sample = QString::fromLatin1("Az\x80\xe9\xff");
        EXPECT_EQ(DrawGlyphRun(font, sample, face.w, face.h).img,
                  Draw(font, sample, face.w, face.h).img);
    }
}

// Which edges of its cell each line-drawing glyph reaches.
struct LineGlyph {
    char code;
    const char* edges;  // l r u d
};
const LineGlyph kLineGlyphs[] = {
    {',', "lr"},  {'.', "ud"},  {'r', "rd"},  {'t', "ld"},  {'f', "ru"},  {'g', "lu"},
    {'5', "rud"}, {'6', "lud"}, {'8', "lru"}, {'7', "lrd"}, {'/', "lrud"},
};

TEST_F(FontFiles, LineDrawingReachesTheEdgesWhereItJoins)
{
    for (const auto& face : kCellFaces) {
        if (!face.line) continue;
        SCOPED_TRACE(Name(face));
        QFont font = TerminalFont(face.family, face.h);
        const int w = face.w, h = face.h;

        // The solid block fills the cell exactly.
        const auto block = Draw(font, "c", w, h).points();
        EXPECT_EQ(int(block.size()), w * h);

        // The rows a stroke crosses the left/right edge on, and the columns
        // it crosses the top/bottom edge on, are the same for every glyph.
        std::set<int> rowsAtSides, colsAtEnds;
        for (const auto& g : kLineGlyphs) {
            SCOPED_TRACE(std::string("glyph ") + g.code);
            Ink ink = Draw(font, QString(QChar(g.code)), w, h);
            auto rowsAt = [&](int x) {
                std::set<int> s;
                for (int y = 0; y < h; ++y)
                    if (ink.at(x, y)) s.insert(y);
                return s;
            };
            auto colsAt = [&](int y) {
                std::set<int> s;
                for (int x = 0; x < w; ++x)
                    if (ink.at(x, y)) s.insert(x);
                return s;
            };
            const std::string edges = g.edges;
            const std::pair<char, std::set<int>> sides[] = {
                {'l', rowsAt(0)}, {'r', rowsAt(w - 1)}, {'u', colsAt(0)}, {'d', colsAt(h - 1)}};
            for (const auto& [edge, ink_] : sides) {
                const bool want = edges.find(edge) != std::string::npos;
                EXPECT_EQ(!ink_.empty(), want) << "edge " << edge;
                if (!want) continue;
                auto& seen = (edge == 'l' || edge == 'r') ? rowsAtSides : colsAtEnds;
                if (seen.empty()) seen = ink_;
                EXPECT_EQ(ink_, seen) << "edge " << edge << " does not meet its neighbour";
            }
        }
        EXPECT_EQ(rowsAtSides.size(), w <= 8 ? 1u : 2u);

        // A run of horizontal lines is one unbroken line.
        Ink run = Draw(font, ",,,,", w, h);
        const int y = *rowsAtSides.begin();
        for (int x = 0; x < 4 * w; ++x) ASSERT_TRUE(run.at(x, y)) << "gap at x " << x;
        EXPECT_FALSE(run.at(-1, y));
        EXPECT_FALSE(run.at(4 * w, y));
    }
}

TEST_F(FontFiles, ControlCodeGlyphsAreThirtyTwoDistinctPictures)
{
    auto check = [](const QFont& font, int w, int h) {
        std::set<QString> seen;
        for (int c = 0; c < 32; ++c) {
            Ink ink = Draw(font, Code(224 + c), w, h);
            const auto points = ink.points();
            EXPECT_GE(points.size(), 6u) << "control code " << c;
            for (const QPoint& p : points)
                ASSERT_TRUE(QRect(0, 0, w, h).contains(p)) << "control code " << c;
            QString key;
            for (const QPoint& p : points) key += QString("%1,%2;").arg(p.x()).arg(p.y());
            EXPECT_TRUE(seen.insert(key).second) << "control code " << c << " repeats another";
        }
    };
    for (const auto& face : kCellFaces) {
        if (!face.line && std::string(face.family) != "Morvex Large") continue;
        SCOPED_TRACE(Name(face));
        check(TerminalFont(face.family, face.h), face.w, face.h);
    }
    SCOPED_TRACE("Morvex Printer");
    check(TerminalFont("Morvex Printer", 40), 24, 40);
}

TEST_F(FontFiles, LargeFaceIsTheTextFaceWithTheControlCodeGlyphs)
{
    // The user-key dialog's face: below 224 the text face of its cell, at
    // 224 + c the control-code picture of c that the line face draws.
    const struct { int w, h; const char* text; const char* line; } cells[] = {
        {10, 20, "morvex3", "mvline3"}, {13, 26, "morvex4", "mvline4"}};
    for (const auto& c : cells) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        const QFont large = TerminalFont("Morvex Large", c.h);
        const QFont text = TerminalFont(c.text, c.h), line = TerminalFont(c.line, c.h);
        for (int code = 32; code < 256; ++code) {
            if (code == 173) continue;  // hidden by text layout; compared through glyph runs below
            const QFont& like = code >= 224 ? line : text;
            EXPECT_EQ(Draw(large, Code(code), c.w, c.h).img, Draw(like, Code(code), c.w, c.h).img) << "code " << code;
        }
        EXPECT_EQ(DrawGlyphRun(large, Code(173), c.w, c.h).img, DrawGlyphRun(text, Code(173), c.w, c.h).img);
        EXPECT_NE(Draw(large, Code(224 + 27), c.w, c.h).img, Draw(text, Code(224 + 27), c.w, c.h).img)
            << "ESC is not the accented letter of the text face";
    }
}

TEST_F(FontFiles, CaptionFacesAreTheTextFaces)
{
    const std::pair<const char*, int> captions[] = {
        {"Morvex1", 12}, {"Morvex2", 16}, {"Morvex3", 20}, {"Morvex4", 26}};
    for (const auto& [family, px] : captions) {
        SCOPED_TRACE(family);
        QFontInfo info(TerminalFont(family, px));
        EXPECT_EQ(info.family().compare(family, Qt::CaseInsensitive), 0);
        EXPECT_EQ(info.pixelSize(), px);
        EXPECT_TRUE(info.exactMatch());
    }
}

TEST_F(FontFiles, PrinterFaceScalesOnItsGrid)
{
    // 40 pixels to the em: advance 24, ascent 32, descent 8; the block is
    // the whole advance by the whole height.
    QFont font = TerminalFont("Morvex Printer", 40);
    QFontInfo info(font);
    EXPECT_EQ(info.family(), "Morvex Printer");
    QFontMetrics fm(font);
    EXPECT_EQ(fm.horizontalAdvance(QChar(224)), 24);
    EXPECT_EQ(fm.ascent(), 32);
    EXPECT_EQ(fm.descent(), 8);
    const auto block = Draw(font, "c", 24, 40).points();
    ASSERT_FALSE(block.empty());
    QRect box;
    for (const QPoint& p : block) box |= QRect(p, QSize(1, 1));
    EXPECT_EQ(box, QRect(0, 0, 24, 40));
    EXPECT_EQ(int(block.size()), 24 * 40);
}

// A 16 x 16 table of every code of a face, one cell per code with a
// one-pixel grid between cells. Each glyph is drawn by its index, as the
// terminal draws it (text layout would hide the soft hyphen).
const QRgb kGrid = qRgb(200, 200, 255);

QImage Specimen(const QFont& font, int w, int h)
{
    QImage img(16 * (w + 1) + 1, 16 * (h + 1) + 1, QImage::Format_RGB32);
    img.fill(kGrid);
    QString codes;
    QList<QPointF> at;
    const QRawFont raw = QRawFont::fromFont(font);
    for (int code = 0; code < 256; ++code) {
        const int x = 1 + (code % 16) * (w + 1), y = 1 + (code / 16) * (h + 1);
        for (int yy = y; yy < y + h; ++yy)
            for (int xx = x; xx < x + w; ++xx) img.setPixel(xx, yy, qRgb(255, 255, 255));
        if (code < 32) continue;
        codes += Code(code);
        at.append(QPointF(x, y + raw.ascent()));
    }
    QGlyphRun run;
    run.setRawFont(raw);
    run.setGlyphIndexes(raw.glyphIndexesForString(codes));
    run.setPositions(at);
    QPainter p(&img);
    p.setPen(Qt::black);
    p.drawGlyphRun(QPointF(0, 0), run);
    return img;
}

// Whether the specimen's cell of a code holds ink.
bool CellInked(const QImage& img, int code, int w, int h)
{
    const int x = 1 + (code % 16) * (w + 1), y = 1 + (code / 16) * (h + 1);
    for (int yy = y; yy < y + h; ++yy)
        for (int xx = x; xx < x + w; ++xx)
            if (qGray(img.pixel(xx, yy)) < 128) return true;
    return false;
}

TEST_F(FontFiles, SpecimenOfEveryFace)
{
    // Each specimen shows every glyph of its face in its own cell, nothing
    // on the grid between cells, and is saved without loss.
    QTemporaryDir temp;
    QString dir = qEnvironmentVariable("MORVEX_SPECIMEN_DIR");
    if (dir.isEmpty()) dir = temp.path();
    QDir().mkpath(dir);
    struct Sheet { QString name; QImage img; int w, h; std::function<bool(int)> inked; };
    std::vector<Sheet> sheets;
    for (const auto& face : kCellFaces)
        sheets.push_back({QString("%1-%2x%3.png").arg(face.family).arg(face.w).arg(face.h).replace(' ', '_'),
                          Specimen(TerminalFont(face.family, face.h), face.w, face.h), face.w, face.h,
                          [](int code) { return code > 32 && !BlankCode(code); }});
    sheets.push_back({"Morvex_Printer-24x40.png", Specimen(TerminalFont("Morvex Printer", 40), 24, 40), 24, 40,
                      [](int code) {
                          return code >= 224 || std::any_of(std::begin(kLineGlyphs), std::end(kLineGlyphs),
                                                            [&](const LineGlyph& g) { return g.code == code; })
                                 || code == 'c';
                      }});
    for (const Sheet& s : sheets) {
        SCOPED_TRACE(s.name.toStdString());
        for (int code = 0; code < 256; ++code)
            EXPECT_EQ(CellInked(s.img, code, s.w, s.h), code >= 32 && s.inked(code)) << "code " << code;
        for (int y = 0; y < s.img.height(); ++y)
            for (int x = 0; x < s.img.width(); ++x)
                if (x % (s.w + 1) == 0 || y % (s.h + 1) == 0) {
                    ASSERT_EQ(s.img.pixel(x, y), kGrid) << "ink on the grid at " << x << "," << y;
                }
        ASSERT_TRUE(s.img.save(dir + "/" + s.name, "PNG"));
        EXPECT_EQ(QImage(dir + "/" + s.name).convertToFormat(QImage::Format_RGB32), s.img);
    }
}

} // namespace
