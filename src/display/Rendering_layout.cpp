// The main window's layout (status bar, terminal picture, message panel and
// function-key row) and the status bar's and message panel's behaviour.
#include "display/Rendering.h"
#include "display/DisplayMemory.h"
#include "keyboard/FunctionKeys.h"
#include "settings/Settings.h"

#include <algorithm>
#include <cmath>

namespace mv {

// Sizes and places the parts of the main window and draws the message panel's text. InitControls
// sets the fixed sizes and captions first, since the later layout adds up those widths.
// BuildTermForm then derives the frame in pixels from the window's size in twips, passes it
// through the status bar and function-key steps, and rebuilds the bitmap and any visible message.
// The outer panels and keys are measured in pixels, but the status bar's controls and the key
// captions in twips, so the two must not be mixed.
void Rendering::InitControls()
{
    const int bar = twipsPerPixelX_ < 15 ? 300 : 375;
    termStatusPanel_.Height = 25;
    auto init = [&](ControlRect& c, int width) {
        c.Width = width;
        c.Height = bar;
        c.Top = 0;
        c.Visible = true;
    };
    init(keyBoardPanel_, 375);
    keyBoardPanel_.Left = 0;
    init(cursorPosition_, 1015);
    init(commStatusPanel_, 1605);
    init(stopStartButton_, 615);
    init(echoButton_, 615);
    init(colorButton_, 615);
    init(fontButton_, 615);
    init(screenSizeButton_, 615);
    init(cornerPanel_, 255);
    init(termHScrollRect_, 1185);
    init(emptyPanel_, 0);
    keyBoardStatus_.Left = 60;
    keyBoardStatus_.Top = 45;
    keyBoardStatus_.Height = twipsPerPixelX_ < 15 ? 200 : 240;
    keyBoardStatus_.Width = 240;
    insertStatus_.Height = 225;
    termMsgPanel_.Height = 40;
    termMsgPanel_.Visible = false;
    termMsgPanel_.FontName = "Morvex2";
    stopStartButton_.Caption = kPauseCaption;  // the display runs at start
    echoButton_.Caption = "";
    colorButton_.Caption = "color";
    fontButton_.Caption = "";
    screenSizeButton_.Caption = "Size";
    cursorPosition_.Caption = " 1, 1";
    termHScroll_ = ScrollBarState{};
    termHScroll_.LargeChange = 15;
    termVScroll_ = ScrollBarState{};
    termVScroll_.LargeChange = 10;
}

void Rendering::ShowLoadCursorPosition()
{
    const DisplayMemory& m = *links_.mem;
    // Adding one turns zero-based positions into the numbers shown: top row 30, first row 10,
    // current row 4 and column 0 give "25, 1".
    cursorPosition_.Caption = std::to_string(m.TopRow() - m.FirstRow() + m.CurRow() + 1) + ", " + std::to_string(m.CurCol() + 1);
}

void Rendering::BuildTermForm()
{
    const int tppX = twipsPerPixelX_, tppY = twipsPerPixelY_;
    // A window 12000 by 9000 twips at 15 twips per pixel is 800 by 600 pixels, which leaves SW 792
    // and SH 554. The terminal then gets 775 by 529, with the scroll bar at 775 and the status bar
    // at 529. The clamps keep a tiny window from giving negative sizes here.
    const int SW = std::max(0, RoundHalfEven(window_.Width / tppX) - 8);
    const int SH = std::max(0, RoundHalfEven(window_.Height / tppY) - 46);
    // LayoutFunctionKeyRow only ever sets this to true, so it has to be cleared before each
    // layout.
    twelveKeyRow_ = false;

    // Frame (pixels).
    termStatusPanel_.Left = 0;
    termStatusPanel_.Top = SH - 25;
    termStatusPanel_.Width = SW;
    termStatusPanel_.Height = 25;
    terminalWindow_.Left = 0;
    terminalWindow_.Top = 0;
    terminalWindow_.Width = std::max(0, SW - 17);
    terminalWindow_.Height = std::max(0, SH - termStatusPanel_.Height);
    termVScrollRect_.Left = SW - 17;
    termVScrollRect_.Top = 0;
    termVScrollRect_.Width = 17;
    termVScrollRect_.Height = terminalWindow_.Height;
    termMsgPanel_.Top = terminalWindow_.Height - termMsgPanel_.Height - 4;

    // Both steps read the terminal and status panel sizes set above, so they cannot move ahead of
    // the frame.
    LayoutStatusBar();
    LayoutFunctionKeyRow();

    cursorBarHeight_ = cellHeight_ <= 12 ? 1 : 2;
    cursorBarWidth_ = cellWidth_;
    underlineHeight_ = 1;

    links_.tabs->ResizeTabPanel();
    if (links_.tabs->TabPanelVisible()) links_.tabs->DrawTabRuler();

    killbitmap();
    // Brush, font and text colour are put back to the terminal's own values between dropping the
    // old bitmap and building the new one.
    brushColor_ = termBackColor_;
    termFontFace_ = termFontName_;
    curTextColor_ = termTextColor_;
    buildbitmap();

    // The panel's width may just have changed. Clearing first gives the image its new size and
    // wipes the old text, which DisplayTermMsg would otherwise draw over.
    if (termMsgPanel_.Visible) {
        ClearTermMsgPanel();
        DisplayTermMsg();
    }
    View().LayoutChanged();
}

void Rendering::LayoutStatusBar()
{
    const int tppX = twipsPerPixelX_;

    // Status bar (twips).
    const int W = termStatusPanel_.Width * tppX;
    // The right-hand group is placed from the right edge inwards, each control relative to its
    // neighbour. Buttons are 615 wide but step by 600, so neighbours overlap by 15 twips.
    cornerPanel_.Left = W - cornerPanel_.Width;
    termHScrollRect_.Left = cornerPanel_.Left - termHScrollRect_.Width + 15;
    stopStartButton_.Left = termHScrollRect_.Left - 615;
    echoButton_.Left = stopStartButton_.Left - 600;
    colorButton_.Left = echoButton_.Left - 600;
    fontButton_.Left = colorButton_.Left - 600;
    screenSizeButton_.Left = fontButton_.Left - 600;
    cursorPosition_.Left = keyBoardPanel_.Width - 15;
    commStatusPanel_.Left = cursorPosition_.Left + cursorPosition_.Width - 15;
    const int S = keyBoardPanel_.Width + cursorPosition_.Width + commStatusPanel_.Width + 3075
        + termHScrollRect_.Width + cornerPanel_.Width;
    // S is the width taken by everything else, 3075 being the five buttons of 615. With W 11880
    // and S 7510 the filler is 4490 wide at 2950, ending at 7440 where the size button starts. It
    // is hidden once its width would be 60 or less.
    if (W - S + 150 <= 90) {
        emptyPanel_.Visible = false;
    } else {
        emptyPanel_.Visible = true;
        emptyPanel_.Width = W - S + 120;
        emptyPanel_.Left = keyBoardPanel_.Width + cursorPosition_.Width + commStatusPanel_.Width - 45;
    }

    // Message panel.
    termMsgPanel_.Width = terminalWindow_.Width - textOriginX_ + 1;
    termMsgPanel_.Left = textOriginX_ / 2;

    // Insert-mode indicator.
    if (emptyPanel_.Width < 270) {
        insertStatus_.Caption = "";
    } else if (emptyPanel_.Width < 585) {
        insertStatus_.Caption = "ins";
        insertStatus_.Width = 200;
        insertStatus_.Left = RoundHalfEven((emptyPanel_.Width - 200) / 2.0);
    } else {
        insertStatus_.Caption = "insert";
        insertStatus_.Width = 420;
        insertStatus_.Left = emptyPanel_.Width - 420 - 90;
    }
    insertStatus_.Top = RoundHalfEven((emptyPanel_.Height - insertStatus_.Height) / 2.0);
}

void Rendering::LayoutFunctionKeyRow()
{
    const int tppX = twipsPerPixelX_, tppY = twipsPerPixelY_;

    // Function-key row: size class and gap.
    static const int kMinWidth[4] = {0, 55, 75, 90};
    static const int kKeyHeight[4] = {0, 40, 50, 60};
    static const char* const kCaptionFace[4] = {"", "Morvex1", "Morvex2", "Morvex3"};
    static const int kCapW[4] = {0, 6, 8, 10};
    static const int kCapH[4] = {0, 12, 16, 20};
    static const int kGap[5] = {0, 1, 2, 4, 6};
    const int H = RoundHalfEven(window_.Height / tppY);
    const int KW = terminalWindow_.Width;
    int startClass, maxGap;
    // The height of the whole window sets the largest key class and gap to try, while the
    // terminal's width decides what fits.
    if (H < 740) { startClass = 1; maxGap = 2; }
    else if (H < 1024) { startClass = 2; maxGap = 3; }
    else { startClass = 3; maxGap = 4; }
    int g = 0, w = 0, keyHeight = 0, capClass = 0, margin = 0;
    // Tries the widest gap first within each class, and gives up gap before dropping to smaller
    // keys. For a width of 775 and a window height of 600, twelve keys of at least 55 with gap 2
    // need 694, so they fit and grow to (775 - 34) / 12 = 61.
    auto search = [&](int keys, int gaps) {
        for (int c = startClass; c >= 1; --c)
            for (int j = maxGap; j >= 1; --j)
                if (kMinWidth[c] * keys + kGap[j] * gaps <= KW) {
                    g = kGap[j];
                    w = (KW - gaps * g) / keys;
                    while (w * keys + g * gaps > KW) --w;
                    keyHeight = kKeyHeight[c];
                    capClass = c;
                    return true;
                }
        return false;
    };
    // The search reserves 17 gaps but the row uses 15, which leaves about one gap at each side.
    // Twelve keys need at least 677 pixels and eight need 451.
    if (search(12, 17)) {
        twelveKeyRow_ = true;
        margin = static_cast<int>(std::floor((KW - 12 * w - 15 * g + 0.5) / 2.0 + 0.5));
    } else if (search(8, 11)) {
        margin = static_cast<int>(std::floor((KW - 8 * w - 9 * g + 0.5) / 2.0 + 0.5));
    } else {
        // Below 451 pixels the keys stay at their smallest size instead of shrinking further, so
        // the margin can turn negative and the row runs past the edges.
        g = 1;
        w = 55;
        keyHeight = 40;
        capClass = 1;
        margin = static_cast<int>(std::floor((KW - 8 * w - 13 + 0.5) / 2.0 + 0.5));
    }
    funcKeyGap_ = g;
    for (auto& b : controlButton_) b.Visible = false;
    const int cw = kCapW[capClass], ch = kCapH[capClass];
    const int offset = keyHeight == 50 ? 30 : 15;
    for (int i = 0; i < 12; ++i) {
        controlButton_[i].Width = w;
        controlButton_[i].Height = keyHeight;
        for (ControlRect* l : {&cntlLabel1_[i], &cntlLabel2_[i]}) {
            l->FontName = kCaptionFace[capClass];
            // Captions are eight characters wide and centred on the key, in twips although the key
            // itself is in pixels. With w 61, 8 pixel... characters 6 pixels wide and 15 twips per
            // pixel, Left is 98 - 15 = 83.
            l->Width = cw * 8 * tppX;
            l->Height = ch * tppY;
            l->Left = RoundHalfEven((w * tppX - l->Width) / 2.0) - tppX;
        }
        cntlLabel1_[i].Top = RoundHalfEven(0.15 * keyHeight * tppY + offset);
        cntlLabel2_[i].Top = RoundHalfEven(0.45 * keyHeight * tppY + offset);
    }

    // Placement by the keyboard layout.
    const int layout = links_.settings->FunctionKeyLayout();
    std::vector<std::vector<int>> groups;
    if (layout == 1) groups = {{0, 1, 2, 3, 4}, {5, 6, 7, 8, 9}, {10, 11}};
    else if (layout == 2) groups = {{0, 1, 2, 3, 4}, {5, 6, 7, 8, 9, 10, 11}};
    else groups = {{0, 1, 2, 3}, {4, 5, 6, 7}, {8, 9, 10, 11}};
    int x = margin;
    for (size_t gi = 0; gi < groups.size(); ++gi) {
        for (int i : groups[gi]) {
            controlButton_[i].Left = x;
            controlButton_[i].Top = terminalWindow_.Height - keyHeight - 4;
            cntlLabel1_[i].Visible = true;
            cntlLabel2_[i].Visible = true;
            // The step already includes one gap, so the extra 2g after a group makes the space
            // between groups 3g.
            x += g + w;
        }
        // Natural Elite's single gap is twice as wide in a twelve-key row, so
        // that every row is 12w + 15g (or 8w + 9g) wide and the margin centres it.
        x += (layout == 2 && twelveKeyRow_) ? 4 * g : 2 * g;
    }
    links_.labels->FuncKeyVisibility();
}

// ------------------------------------------------------------- message panel

void Rendering::ClearTermMsgPanel()
{
    // The minimum of one pixel keeps the image from being null, and it is allocated anew only when
    // the panel's size has changed.
    const int w = std::max(1, termMsgPanel_.Width), h = std::max(1, termMsgPanel_.Height);
    if (termMsgImage_.width() != w || termMsgImage_.height() != h)
        termMsgImage_ = QImage(w, h, QImage::Format_RGB32);
    termMsgImage_.fill(ToQRgb(termMsgBackColor_));
}

void Rendering::DisplayTermMsg()
{
    termMsgPanel_.FontName = termFontName_;
    if (termMsgImage_.isNull()) ClearTermMsgPanel();
    const GlyphAtlas& atlas = glyphs_.Get(termFontName_);
    std::string rest = termMessageText_;
    int n = 0, y = 0;
    while (!rest.empty()) {
        std::string line;
        // Text is cut every 80 characters without regard to words: 170 characters give lines of
        // 80, 80 and 10, while exactly 80 stay on one line.
        if (rest.size() > 80) {
            line = rest.substr(0, 80);
            rest = rest.substr(80);
        } else {
            line.swap(rest);
        }
        DrawGlyphs(termMsgImage_, atlas, line, 4, y, ToQRgb(termMsgForeColor_) & 0x00FFFFFFu);
        ++n;
        // Lines sit two pixels closer than the cell height, so 16 pixel cells start at 0, 14 and
        // 28.
        y = (cellHeight_ - 2) * n;
    }
    // Focus is taken only while the program is in front, so a message arriving in the background
    // does not pull the user away from other work.
    if (View().IsForeground()) FocusTerminal();
    View().LayoutChanged();
}

// These areas have no action of their own; a click on them hands the keyboard back to the
// terminal.
void Rendering::TermStatusPanel_MouseUp() { FocusTerminal(); links_.clicks->ClearIgnoreNextClick(); }
void Rendering::KeyBoardPanel_MouseUp() { FocusTerminal(); links_.clicks->ClearIgnoreNextClick(); }
void Rendering::CursorPosition_MouseUp() { FocusTerminal(); links_.clicks->ClearIgnoreNextClick(); }
void Rendering::EmptyPanel_MouseUp() { FocusTerminal(); links_.clicks->ClearIgnoreNextClick(); }
void Rendering::CornerPanel_MouseUp() { FocusTerminal(); links_.clicks->ClearIgnoreNextClick(); }
void Rendering::TermMsgPanel_GotFocus() { FocusTerminal(); links_.clicks->ClearIgnoreNextClick(); }
void Rendering::EchoButton_Click() {}

} // namespace mv
