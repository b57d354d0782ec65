// The key row's colours: groups by keyboard layout in the desktop's button
// face and 3-D light colours, captions in its text colour; and the picture
// of one key.

#include "keyboard/FuncKeyRow.h"
#include "keyboard/FunctionKeys.h"
#include "keyboard/Keyboard.h"
#include "display/Rendering.h"
#include "shell/Shell.h"
#include "settings/Settings.h"

#include <QPainter>
#include <cmath>

namespace mv {

void FunctionKeys::SetFuncKeyColor()
{
    const int layout = links_.prefs->FunctionKeyLayout();
    // Which keys take the light colour on a true-colour screen.
    auto light = [layout](int i) {
        if (layout == 1) return i <= 4 || i >= 10;
        if (layout == 2) return i <= 4;
        return i <= 3 || i >= 8;
    };
    const bool basic = links_.view->ColorDepth() <= 8;
    for (int i = 0; i < 12; ++i) {
        // At 8 bits of colour or fewer the two groups swap. In layout 2, key 0 is light on a
        // deeper screen and takes the face colour here, while key 7 does the reverse.
        const bool l = light(i) != basic;
        buttonBackColor_[static_cast<size_t>(i)] = l ? links_.shell->ButtonLightColor() : links_.shell->ButtonFaceColor();
        links_.view->SetKeyLabelColor(i, links_.shell->MenuTextColor());
    }
}

// Returns false and leaves the key colours alone when ReadSystemColors reports false; otherwise
// recolours the row and returns true.
bool FunctionKeys::CheckSystemColors()
{
    if (!links_.shell->ReadSystemColors()) return false;
    SetFuncKeyColor();
    // SetFuncKeyColor has just given key 8 the common caption colour, so its special colour for a
    // running extended-character entry has to be put back afterwards.
    if (links_.keyboard->ExtendCharState() > 0)
        links_.view->SetKeyLabelColor(8, 0xFF0000);
    return true;
}

QImage DrawFunctionKey(Rendering& view, const FunctionKeys& keys, int i, int w, int h)
{
    // Sizes below 1 are raised to 1, since a QImage without pixels is null and cannot be painted
    // on.
    QImage img(std::max(1, w), std::max(1, h), QImage::Format_RGB32);
    if (i < 0 || i > 11) return img;
    const auto k = static_cast<size_t>(i);
    Rendering& rd = view;
    const FunctionKeys& fk = keys;
    const QColor back = QColor::fromRgb(Rendering::ToQRgb(fk.ButtonBackColor()[k]));
    img.fill(back);
    const bool pressed = fk.ButtonBevel()[k] == 1;
    {
        // The painter lives just for this block, so it has finished with the image before
        // DrawGlyphs gets it.
        QPainter p(&img);
        const QRect r = img.rect();
        const QColor hi(0xFF, 0xFF, 0xFF), lo(0x80, 0x80, 0x80);
        // A raised key has light top and left edges and dark bottom and right ones; a pressed key
        // swaps the two.
        p.setPen(pressed ? lo : hi);
        p.drawLine(r.topLeft(), r.topRight());
        p.drawLine(r.topLeft(), r.bottomLeft());
        p.setPen(pressed ? hi : lo);
        p.drawLine(r.bottomLeft(), r.bottomRight());
        p.drawLine(r.topRight(), r.bottomRight());
    }
    // At least 1, because the label positions below are divided by these.
    const int tppX = std::max(1, rd.TwipsPerPixelX()), tppY = std::max(1, rd.TwipsPerPixelY());
    const std::string* lines[2] = {&fk.CntlLabel1()[k], &fk.CntlLabel2()[k]};
    const ControlRect* labels[2] = {&rd.CntlLabel1()[k], &rd.CntlLabel2()[k]};
    // The caption of a pressed key moves one pixel right and down with the bevel.
    const int shift = pressed ? 1 : 0;
    for (int n = 0; n < 2; ++n) {
        const ControlRect& l = *labels[n];
        if (!l.Visible || lines[n]->empty()) continue;
        const GlyphAtlas& atlas = rd.Glyphs().Get(l.FontName);
        const int lw = l.Width / tppX;
        if (lw <= 0 || l.Height <= 0) continue;
        std::string text = *lines[n];
        if (text.size() > 8) text.resize(8);
        // Leading blanks are part of the caption and centre it.
        const int x = l.Left / tppX + (lw - static_cast<int>(text.size()) * atlas.cellW) / 2 + shift;
        // The mask drops the top eight bits, where a QRgb keeps its alpha.
        DrawGlyphs(img, atlas, text, x, l.Top / tppY + shift, Rendering::ToQRgb(l.ForeColor) & 0x00FFFFFFu);
    }
    return img;
}

// Builds a text from the values DrawFunctionKey takes from the view and the keys, so that two
// looks can be compared without drawing. A new input to the drawing must be added here too, or a
// changed key would have an unchanged look.
std::string FunctionKeyLook(const Rendering& view, const FunctionKeys& keys, int i, int w, int h)
{
    std::string look = std::to_string(w) + 'x' + std::to_string(h);
    // An index outside 0 to 11 has no key data to read, so the size is its whole look.
    if (i < 0 || i > 11) return look;
    const auto k = static_cast<size_t>(i);
    const Rendering& rd = view;
    const FunctionKeys& fk = keys;
    auto add = [&look](long long v) { look += ','; look += std::to_string(v); };
    add(fk.ButtonBackColor()[k]);
    add(fk.ButtonBevel()[k]);
    add(rd.TwipsPerPixelX());
    add(rd.TwipsPerPixelY());
    const std::string* lines[2] = {&fk.CntlLabel1()[k], &fk.CntlLabel2()[k]};
    const ControlRect* labels[2] = {&rd.CntlLabel1()[k], &rd.CntlLabel2()[k]};
    for (int n = 0; n < 2; ++n) {
        const ControlRect& l = *labels[n];
        add(l.Visible);
        add(l.Left);
        add(l.Top);
        add(l.Width);
        add(l.Height);
        add(l.ForeColor);
        // Lengths first, so that no caption can pass for another's end.
        add(static_cast<long long>(l.FontName.size()));
        look += l.FontName;
        // The caption goes in uncut, though the drawing stops at 8 characters: two captions that
        // differ after the eighth have different looks but the same picture.
        add(static_cast<long long>(lines[n]->size()));
        look += *lines[n];
    }
    return look;
}

} // namespace mv
