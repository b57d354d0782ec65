#pragma once
// Glyph atlases: each terminal face's 256 glyphs rendered once into a cell mask,
// then copied cell by cell into the terminal picture. Cells stay exact (no
// anti-aliasing, no kerning, no font fall-back per character) and painting a
// character costs a few hundred byte reads.
//
// A face is named as the terminal names it ("morvex1".."morvex4" text,
// "mvline1".."mvline4" line drawing, "Morvex1".."Morvex4" captions; a trailing
// NUL and blanks are ignored). The digit gives the cell: 6x12, 8x16, 10x20,
// 13x26. The glyphs come from the registered font of that family when the
// font database has it; otherwise they are drawn here (text from the system's
// fixed-pitch font, the line-drawing set and the control-code glyphs by hand),
// so the terminal stays usable while its font files are missing.

#include <QImage>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace mv {

struct GlyphAtlas {
    std::string face;        // clean face name
    int cellW = 8;
    int cellH = 16;
    bool lineDrawing = false;
    bool fromFont = false;   // glyphs came from the registered face
    // 256 masks of cellW x cellH bytes, row by row; non-zero = ink.
    std::vector<uint8_t> mask;
    // Each glyph's rows with ink: from inkTop up to inkBottom (none for a
    // blank glyph, whose two are equal), found once the masks are drawn.
    std::vector<uint8_t> inkTop, inkBottom;

    const uint8_t* Glyph(unsigned char code) const
    {
        return mask.data() + static_cast<size_t>(code) * cellW * cellH;
    }
};

class GlyphAtlasCache {
public:
    // The atlas of a face, built on first use.
    const GlyphAtlas& Get(const std::string& face);
    void Clear() { atlases_.clear(); }

    // Clean form of a face name: up to the first NUL, trailing blanks removed.
    static std::string CleanFace(const std::string& face);
    // Cell size of a face by its digit (1-4); false when the name has none.
    static bool CellOfFace(const std::string& face, int& w, int& h);

private:
    std::map<std::string, std::unique_ptr<GlyphAtlas>> atlases_;
};

// Draws the characters of text from the atlas with the top-left corner of the
// first cell at (x, y), in colour rgb; the pixels between the strokes are left
// as they are. Cells outside the image are clipped.
void DrawGlyphs(QImage& dst, const GlyphAtlas& atlas, const std::string& text, int x, int y,
                uint32_t rgb);

// Unicode of a Windows-1252 byte (undefined positions map to the same code).
char16_t Cp1252ToUnicode(unsigned char c);

} // namespace mv
