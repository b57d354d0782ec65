// The main window's layout (status bar, terminal picture, message panel and
// function-key row) and the status bar's and message panel's behaviour.
#include "display/Rendering.h"
#include "shell/App.h"

#include <algorithm>
#include <cmath>

namespace mv {

void Rendering::InitControls()
{
    const int bar = TwipsPerPixelX < 15 ? 300 : 375;
    TermStatusPanel.Height = 25;
    auto init = [&](ControlRect& c, int width) {
        c.Width = width;
        c.Height = bar;
        c.Top = 0;
        c.Visible = true;
    };
    init(KeyBoardPanel, 375);
    KeyBoardPanel.Left = 0;
    init(CursorPosition, 1015);
    init(CommStatusPanel, 1605);
    init(StopStartButton, 615);
    init(EchoButton, 615);
    init(ColorButton, 615);
    init(FontButton, 615);
    init(ScreenSizeButton, 615);
    init(CornerPanel, 255);
    init(TermHScrollRect, 1185);
    init(EmptyPanel, 0);
    KeyBoardStatus.Left = 60;
    KeyBoardStatus.Top = 45;
    KeyBoardStatus.Height = TwipsPerPixelX < 15 ? 200 : 240;
    KeyBoardStatus.Width = 240;
    InsertStatus.Height = 225;
    TermMsgPanel.Height = 40;
    TermMsgPanel.Visible = false;
    TermMsgPanel.FontName = "Morvex2";
    StopStartButton.Caption = "pause";  // the display runs at start
    EchoButton.Caption = "";
    ColorButton.Caption = "color";
    FontButton.Caption = "";
    ScreenSizeButton.Caption = "Size";
    CursorPosition.Caption = " 1, 1";
    TermHScroll = ScrollBarState{};
    TermHScroll.LargeChange = 15;
    termVScroll_ = ScrollBarState{};
    termVScroll_.LargeChange = 10;
}

void Rendering::ShowLoadCursorPosition()
{
    const DisplayMemory& m = app_.mem;
    CursorPosition.Caption = std::to_string(m.TopRow() - m.FirstRow() + m.CurRow() + 1) + ", " + std::to_string(m.CurCol() + 1);
}

void Rendering::BuildTermForm()
{
    const int tppX = TwipsPerPixelX, tppY = TwipsPerPixelY;
    const int SW = std::max(0, RoundHalfEven(window_.Width / tppX) - 8);
    const int SH = std::max(0, RoundHalfEven(window_.Height / tppY) - 46);
    TwelveKeyRow = false;

    // Frame (pixels).
    TermStatusPanel.Left = 0;
    TermStatusPanel.Top = SH - 25;
    TermStatusPanel.Width = SW;
    TermStatusPanel.Height = 25;
    TerminalWindow.Left = 0;
    TerminalWindow.Top = 0;
    TerminalWindow.Width = std::max(0, SW - 17);
    TerminalWindow.Height = std::max(0, SH - TermStatusPanel.Height);
    TermVScrollRect.Left = SW - 17;
    TermVScrollRect.Top = 0;
    TermVScrollRect.Width = 17;
    TermVScrollRect.Height = TerminalWindow.Height;
    TermMsgPanel.Top = TerminalWindow.Height - TermMsgPanel.Height - 4;

    // Status bar (twips).
    const int W = TermStatusPanel.Width * tppX;
    CornerPanel.Left = W - CornerPanel.Width;
    TermHScrollRect.Left = CornerPanel.Left - TermHScrollRect.Width + 15;
    StopStartButton.Left = TermHScrollRect.Left - 615;
    EchoButton.Left = StopStartButton.Left - 600;
    ColorButton.Left = EchoButton.Left - 600;
    FontButton.Left = ColorButton.Left - 600;
    ScreenSizeButton.Left = FontButton.Left - 600;
    CursorPosition.Left = KeyBoardPanel.Width - 15;
    CommStatusPanel.Left = CursorPosition.Left + CursorPosition.Width - 15;
    const int S = KeyBoardPanel.Width + CursorPosition.Width + CommStatusPanel.Width + 3075
        + TermHScrollRect.Width + CornerPanel.Width;
    if (W - S + 150 <= 90) {
        EmptyPanel.Visible = false;
    } else {
        EmptyPanel.Visible = true;
        EmptyPanel.Width = W - S + 120;
        EmptyPanel.Left = KeyBoardPanel.Width + CursorPosition.Width + CommStatusPanel.Width - 45;
    }

    // Message panel.
    TermMsgPanel.Width = TerminalWindow.Width - TextOriginX + 1;
    TermMsgPanel.Left = TextOriginX / 2;

    // Insert-mode indicator.
    if (EmptyPanel.Width < 270) {
        InsertStatus.Caption = "";
    } else if (EmptyPanel.Width < 585) {
        InsertStatus.Caption = "ins";
        InsertStatus.Width = 200;
        InsertStatus.Left = RoundHalfEven((EmptyPanel.Width - 200) / 2.0);
    } else {
        InsertStatus.Caption = "insert";
        InsertStatus.Width = 420;
        InsertStatus.Left = EmptyPanel.Width - 420 - 90;
    }
    InsertStatus.Top = RoundHalfEven((EmptyPanel.Height - InsertStatus.Height) / 2.0);

    // Function-key row: size class and gap.
    static const int kMinWidth[4] = {0, 55, 75, 90};
    static const int kKeyHeight[4] = {0, 40, 50, 60};
    static const char* const kCaptionFace[4] = {"", "Morvex1", "Morvex2", "Morvex3"};
    static const int kCapW[4] = {0, 6, 8, 10};
    static const int kCapH[4] = {0, 12, 16, 20};
    static const int kGap[5] = {0, 1, 2, 4, 6};
    const int H = RoundHalfEven(window_.Height / tppY);
    const int KW = TerminalWindow.Width;
    int startClass, maxGap;
    if (H < 740) { startClass = 1; maxGap = 2; }
    else if (H < 1024) { startClass = 2; maxGap = 3; }
    else { startClass = 3; maxGap = 4; }
    int g = 0, w = 0, keyHeight = 0, capClass = 0, margin = 0;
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
    if (search(12, 17)) {
        TwelveKeyRow = true;
        margin = static_cast<int>(std::floor((KW - 12 * w - 15 * g + 0.5) / 2.0 + 0.5));
    } else if (search(8, 11)) {
        margin = static_cast<int>(std::floor((KW - 8 * w - 9 * g + 0.5) / 2.0 + 0.5));
    } else {
        g = 1;
        w = 55;
        keyHeight = 40;
        capClass = 1;
        margin = static_cast<int>(std::floor((KW - 8 * w - 13 + 0.5) / 2.0 + 0.5));
    }
    FuncKeyGap = g;
    for (auto& b : ControlButton) b.Visible = false;
    const int cw = kCapW[capClass], ch = kCapH[capClass];
    const int offset = keyHeight == 50 ? 30 : 15;
    for (int i = 0; i < 12; ++i) {
        ControlButton[i].Width = w;
        ControlButton[i].Height = keyHeight;
        for (ControlRect* l : {&CntlLabel1[i], &CntlLabel2[i]}) {
            l->FontName = kCaptionFace[capClass];
            l->Width = cw * 8 * tppX;
            l->Height = ch * tppY;
            l->Left = RoundHalfEven((w * tppX - l->Width) / 2.0) - tppX;
        }
        CntlLabel1[i].Top = RoundHalfEven(0.15 * keyHeight * tppY + offset);
        CntlLabel2[i].Top = RoundHalfEven(0.45 * keyHeight * tppY + offset);
    }

    // Placement by the keyboard layout.
    const int layout = app_.settings.FunctionKeyLayout;
    std::vector<std::vector<int>> groups;
    if (layout == 1) groups = {{0, 1, 2, 3, 4}, {5, 6, 7, 8, 9}, {10, 11}};
    else if (layout == 2) groups = {{0, 1, 2, 3, 4}, {5, 6, 7, 8, 9, 10, 11}};
    else groups = {{0, 1, 2, 3}, {4, 5, 6, 7}, {8, 9, 10, 11}};
    int x = margin;
    for (size_t gi = 0; gi < groups.size(); ++gi) {
        for (int i : groups[gi]) {
            ControlButton[i].Left = x;
            ControlButton[i].Top = TerminalWindow.Height - keyHeight - 4;
            CntlLabel1[i].Visible = true;
            CntlLabel2[i].Visible = true;
            x += g + w;
        }
        // Natural Elite's single gap is twice as wide in a twelve-key row, so
        // that every row is 12w + 15g (or 8w + 9g) wide and the margin centres it.
        x += (layout == 2 && TwelveKeyRow) ? 4 * g : 2 * g;
    }
    app_.fkeys.FuncKeyVisibility();

    CursorBarHeight = CellHeight <= 12 ? 1 : 2;
    CursorBarWidth = CellWidth;
    UnderlineHeight = 1;

    app_.edit.ResizeTabPanel();
    if (app_.edit.TabPanelVisible()) app_.edit.DrawTabRuler();

    killbitmap();
    BrushColor = TermBackColor;
    TermFontFace = TermFontName;
    CurTextColor = TermTextColor;
    buildbitmap();

    if (TermMsgPanel.Visible) {
        ClearTermMsgPanel();
        DisplayTermMsg();
    }
    View().LayoutChanged();
}

// ------------------------------------------------------------- message panel

void Rendering::ClearTermMsgPanel()
{
    const int w = std::max(1, TermMsgPanel.Width), h = std::max(1, TermMsgPanel.Height);
    if (TermMsgImage.width() != w || TermMsgImage.height() != h)
        TermMsgImage = QImage(w, h, QImage::Format_RGB32);
    TermMsgImage.fill(ToQRgb(TermMsgBackColor));
}

void Rendering::DisplayTermMsg()
{
    TermMsgPanel.FontName = TermFontName;
    if (TermMsgImage.isNull()) ClearTermMsgPanel();
    const GlyphAtlas& atlas = glyphs_.Get(TermFontName);
    std::string rest = TermMessageText;
    int n = 0, y = 0;
    while (!rest.empty()) {
        std::string line;
        if (rest.size() > 80) {
            line = rest.substr(0, 80);
            rest = rest.substr(80);
        } else {
            line.swap(rest);
        }
        DrawGlyphs(TermMsgImage, atlas, line, 4, y, ToQRgb(TermMsgForeColor) & 0x00FFFFFFu);
        ++n;
        y = (CellHeight - 2) * n;
    }
    if (View().IsForeground()) FocusTerminal();
    View().LayoutChanged();
}

void Rendering::TermStatusPanel_MouseUp() { FocusTerminal(); app_.edit.ClearIgnoreNextClick(); }
void Rendering::KeyBoardPanel_MouseUp() { FocusTerminal(); app_.edit.ClearIgnoreNextClick(); }
void Rendering::CursorPosition_MouseUp() { FocusTerminal(); app_.edit.ClearIgnoreNextClick(); }
void Rendering::EmptyPanel_MouseUp() { FocusTerminal(); app_.edit.ClearIgnoreNextClick(); }
void Rendering::CornerPanel_MouseUp() { FocusTerminal(); app_.edit.ClearIgnoreNextClick(); }
void Rendering::TermMsgPanel_GotFocus() { FocusTerminal(); app_.edit.ClearIgnoreNextClick(); }
void Rendering::EchoButton_Click() {}

} // namespace mv
