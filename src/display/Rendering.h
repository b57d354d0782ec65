#pragma once
// Terminal window rendering: cell metrics, screen geometry, colour
// schemes, the off-screen pictures and the painter, the window layout, the
// scroll bars and the status panels.
//
// Everything here runs headless. The picture is composed in two QImages,
// SourceDC (what the window shows) and BackDC (its plain background); the
// window's controls are plain records (ControlRect, ScrollBarState) that the
// layout fills and the view widget (display/gui/TerminalView) mirrors. The
// widget forwards the user's events to the handlers below and installs the
// hooks (focus, window size) through which this class reaches the real window.
//
// Geometry: column c of window line L starts at
//   x = (c - LeftCol) * CellWidth + TextOriginX,  y = L * CellHeight + TextOriginY.
// Colours are ints red + 256 * green + 65536 * blue (ToQRgb converts).
// Window sizes are in twips of the outer window (TwipsPerPixelX/Y = 15 here);
// the inner area (the view) is 8 pixels narrower and 46 pixels lower than the
// outer size, the room the frame, title and menu take.

#include "comm/CommNeeds.h"
#include "display/DisplayNeeds.h"
#include "keyboard/KeyboardNeeds.h"
#include "display/GlyphAtlas.h"
#include "display/InlineFormsPaint.h"
#include "display/TerminalLayout.h"
#include "display/ViewPort.h"
#include "edit/EditNeeds.h"
#include "forms/FormsNeeds.h"
#include "forms_inline/FormsInlineNeeds.h"
#include "host/HostNeeds.h"
#include "output/OutputNeeds.h"
#include "settings/SettingsNeeds.h"
#include "shell/ShellNeeds.h"

#include <QImage>
#include <QRect>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace mv {

class DisplayMemory;
class Platform;

// A control of the main window as the layout sees it (units per control: see
// BuildTermForm).
struct ControlRect {
    int Left = 0;
    int Top = 0;
    int Width = 0;
    int Height = 0;
    bool Visible = true;
    bool Enabled = true;
    std::string Caption;
    std::string FontName;  // for captions drawn in one of the terminal faces
    int ForeColor = 0;     // RGB int

    bool operator==(const ControlRect&) const = default;
};

// A scroll bar's properties. Value changes made through the setters of
// Rendering raise the bar's change handler, as a real bar does.
struct ScrollBarState {
    int Min = 0;
    int Max = 1;
    int Value = 0;
    int SmallChange = 3;
    int LargeChange = 10;
    bool Enabled = true;
    bool Visible = true;
};

// The main window's outer geometry as the size arithmetic sees it.
struct MainWindowGeometry {
    double Left = 0;     // twips
    double Top = 0;      // twips
    double Width = 0;    // twips, outer
    double Height = 0;   // twips, outer
    int WindowState = 0; // 0 normal, 1 minimised, 2 maximised
};

class Rendering {
public:
    // The main window's load puts this subsystem's working state to its
    // start values (its own fields only; see the table in MainWindowLoad.cpp).
    void ResetWorkingState();
    // The load's defaults of this subsystem's own state.
    void LoadDefaults(bool firstLoad);
    // The soft reset of this subsystem's own state (see the table in
    // MainWindowLoad.cpp).
    void SoftReset();
    // The load's steps on this subsystem's fields:
    // the display's measurements as the window read them;
    void SetDisplayMetrics(int width, int height, int depth);
    // the off-screen bitmap's height limit and the rows that fit in it, from
    // the measurements and the cell height;
    void SetBitmapLimits();
    // The back picture's budget of 128,000,000 bits for a screen width in
    // pixels and a colour depth: its height (at most 2432) and text rows.
    // False, and nothing set, without a width or depth.
    static bool BackBitmapBudget(int screenWidth, int colorDepth, int& height, int& rows);
    // The budget from the current measurements into FormBitmapHeight and
    // BackBitmapRows.
    void ApplyBackBitmapBudget();
    // the window scrolled to its first column;
    void ResetLeftCol() { leftCol_ = 0; }
    // the font size lowered to what the screen width allows, applied, and
    // kept as the size to remember;
    void FitFontToScreen();
    // the main window put in state 0 (normal) or 2 (maximised) by the
    // program: its resize events are ignored meanwhile;
    void SetMainWindowState(int state);
    // the main window, in the normal state, centred on the screen;
    void CentreWindow();
    // the main window's place (twips) as the program sets it;
    void SetWindowOrigin(double left, double top)
    {
        window_.Left = left;
        window_.Top = top;
    }
    // the window state noted (0 normal, 2 maximised) where the caller has
    // the window apply it itself;
    void SetWindowState(int state) { window_.WindowState = state; }
    // the cursor panel's text at load ("row, column");
    void ShowLoadCursorPosition();
    // no blink step asked for.
    void CancelBlinkRequest() { blinkRequest_ = false; }
    explicit Rendering(Platform& platform);
    // What the rendering uses of the others, handed over once all are made.
    struct Links {
        DisplayMemory* mem = nullptr;
        Keyboard* keys = nullptr;
        FunctionKeys* labels = nullptr;
        display_needs::Selection* selection = nullptr;
        display_needs::TabStops* tabs = nullptr;
        Edit* clicks = nullptr;
        Settings* settings = nullptr;
        Shell* shellWindow = nullptr;
        HostInput* hostInput = nullptr;
        FormsInline* formPicture = nullptr;
        // A step of the layout's restore run as the program's steps are:
        // its failure reported, the next steps still run.
        std::function<bool(const char*, const std::function<void()>&)> runStep;
        // The port to forms drawn in the terminal window, made when first used.
        std::function<std::unique_ptr<InlineFormsPaint>()> makeFormsPaint;
        // A form drawn in the window keeps its values across the rebuild that
        // follows (true when one is drawn).
        std::function<bool()> keepFormValues;
        // A form shown by the forms subsystem follows the new window size.
        std::function<bool()> resizeForm;
        // The heartbeat that sleeps with its blink clock stopped is wanted
        // again: the window changed.
        std::function<void()> heartbeatWanted;
    };
    void Connect(const Links& links);
    ~Rendering();

    // ---------------------------------------------------------------- state
    // Text area origin inside TerminalWindow (pixels).
    int TextOriginX() const { return textOriginX_; }
    int TextOriginY() const { return textOriginY_; }
    // A form drawn in the terminal window moves the text's origin.
    void SetTextOrigin(int x, int y)
    {
        textOriginX_ = x;
        textOriginY_ = y;
    }
    // Twips per screen pixel, taken once at start-up.
    int TwipsPerPixelX() const { return twipsPerPixelX_; }
    int TwipsPerPixelY() const { return twipsPerPixelY_; }

    // Fonts and cell metrics. (FontIndex, SavedFontIndex, ColorIndex, InverseVideo,
    // CursorShape, WindowMaximized, LeftPosition and TopPosition are the settings
    // variables of the settings.)
    const std::array<std::string, 8>& TermFontTable() const { return termFontTable_; }  // 0-3 text faces, 4-7 line faces, each + NUL
    const std::string& TermFontName() const { return termFontName_; }  // text face of the current size (+ NUL)
    const std::string& LineFontName() const { return lineFontName_; }  // line-drawing face of the current size (+ NUL)
    int CellHeight() const { return cellHeight_; }
    int CellWidth() const { return cellWidth_; }
    double FontScale() const { return fontScale_; }
    int CursorBarHeight() const { return cursorBarHeight_; }
    int CursorBarWidth() const { return cursorBarWidth_; }
    int UnderlineHeight() const { return underlineHeight_; }

    // The display.
    int ScreenWidth() const { return screenWidth_; }  // pixels (horizontal resolution)
    int ScreenHeight() const { return screenHeight_; }  // pixels
    int ColorDepth() const { return colorDepth_; }  // bits per pixel

    // Colour schemes.
    int TermBackColor() const { return termBackColor_; }
    int TermTextColor() const { return termTextColor_; }  // FFC000 as red + 256 green + 65536 blue
    int HalfBrightColor() const { return halfBrightColor_; }
    int CurTextColor() const { return curTextColor_; }
    // A form's colour commands set the scheme's colours one by one.
    void SetTermTextColor(int color) { termTextColor_ = color; }
    void SetHalfBrightColor(int color) { halfBrightColor_ = color; }
    void SetTermBackColor(int color) { termBackColor_ = color; }
    void SetCurTextColor(int color) { curTextColor_ = color; }

    // Screen size and window.
    int ScreenRows() const { return screenRows_; }
    int VisibleCols() const { return visibleCols_; }
    void SetScreenRows(int rows) { screenRows_ = rows; }
    void SetVisibleCols(int cols) { visibleCols_ = cols; }
    // The columns that fit in the terminal window right of the text's
    // origin, at most maxCols (the display memory's width).
    void FitVisibleColsToWindow(int maxCols);
    // The size in rows and columns as a saved configuration had it (the
    // layout is built afterwards).
    void SetScreenSize(int rows, int cols)
    {
        screenRows_ = rows;
        visibleCols_ = cols;
    }
    // The window's first shown column. Written by this class only: the
    // keyboard, editing and format-mode code move it through SetLeftCol
    // and ScrollToColumn.
    int LeftCol() const { return leftCol_; }
    void SetLeftCol(int col) { leftCol_ = col; }
    // The window shows col first and the horizontal bar follows (its
    // position kept at most the bar's maximum).
    void ScrollToColumn(int col);
    bool ResizeInProgress() const { return resizeInProgress_; }
    int SavedScreenRows() const { return savedScreenRows_; }
    int SavedVisibleCols() const { return savedVisibleCols_; }
    // The main window's outer geometry; set through the load steps above,
    // the view's moves (SetWindowOrigin) and the size arithmetic.
    const MainWindowGeometry& Window() const { return window_; }

    // Repaint cycle and blink.
    // A blink step waits to be painted.
    bool BlinkRequest() const { return blinkRequest_; }
    // The blink cycle, 1 to 3: blinking text is hidden in cycle 1.
    int BlinkCycle() const { return blinkCycle_; }
    // The cursor's blink phase: true = drawn.
    bool BlinkPhase() const { return blinkPhase_; }
    // The blink starts over in its drawn phase (after a key or a cursor
    // move, so the cursor shows at once).
    void ResetBlinkPhase() { blinkPhase_ = true; }
    // The heartbeat's blink step: the phase turns, the cycle counts 1..3
    // and the next paint draws the blinking parts.
    void BlinkStep();
    // Whether blink steps would change what the window shows (a cursor
    // shown, or one drawn that is to go; blinking text in the window), or
    // carry the selection's drag on (its button is down). Without them the
    // heartbeat sleeps with its blink clock stopped (BlinkClockStopped)
    // until something happens; the next paint that draws something asks
    // for it (Links::heartbeatWanted).
    bool BlinkStepsWanted() const;
    void BlinkClockStopped() { blinkClockStopped_ = true; }
    // When the last paint ran (monotonic seconds).
    double LastPaintTime() const { return lastPaintTime_; }
    // When the picture was last drawn with something changed in it (a paint
    // that found nothing to draw leaves it): a burst's frame counts from it.
    double LastDrawnTime() const { return lastDrawnTime_; }

    // Off-screen surfaces (Format_RGB32, the size of TerminalWindow's inner area).
    // While no form is drawn in the window the background is one colour and
    // BackDC stays null until something needs it (EnsureBackPicture).
    const QImage& SourceDC() const { return sourceDC_; }
    const QImage& BackDC() const { return backDC_; }
    // The back picture a form in the terminal window draws on.
    QImage& FormsBackPicture() { return backDC_; }
    int BrushColor() const { return brushColor_; }
    const std::string& TermFontFace() const { return termFontFace_; }  // 32 characters, blank padded
    int LineFontActive() const { return lineFontActive_; }
    // The back picture's height while forms are drawn in the terminal window
    // (the next bitmap rebuild uses it) and the text rows it holds.
    int FormBitmapHeight() const { return formBitmapHeight_; }
    int BackBitmapRows() const { return backBitmapRows_; }  // 2432 / the default cell height
    int MaxBitmapHeight() const { return maxBitmapHeight_; }  // height limit of the off-screen bitmap
    int MaxBitmapRows() const { return maxBitmapRows_; }  // rows of text that fit in it
    int BuildCount() const { return buildCount_; }  // surfaces built so far

    // Scroll bars and their mirrors.
    const ScrollBarState& TermHScroll() const { return termHScroll_; }
    void SetHScrollEnabled(bool enabled) { termHScroll_.Enabled = enabled; }
    // The vertical bar: set by the painter and the scroll handlers; others
    // use SetVScrollMax and SetVScrollEnabled.
    const ScrollBarState& TermVScroll() const { return termVScroll_; }
    void SetVScrollMax(int max) { termVScroll_.Max = max; }
    void SetVScrollEnabled(bool enabled) { termVScroll_.Enabled = enabled; }
    // Both scroll bars follow the keyboard's lock by the host.
    void SetScrollBarsEnabled(bool enabled)
    {
        termHScroll_.Enabled = enabled;
        termVScroll_.Enabled = enabled;
    }
    // The status bar's link panel.
    void SetCommStatusCaption(const std::string& text) { commStatusPanel_.Caption = text; }
    // Its text colour tells two modes: red while the communications trace
    // runs, else blue while control characters are transmitted to the host,
    // else black. Each mode's owner reports its changes here.
    void ShowControlCharactersTransmitted(bool on)
    {
        controlCharactersShown_ = on;
        ApplyCommStatusColor();
    }
    void ShowTraceRunning(bool on)
    {
        traceShown_ = on;
        ApplyCommStatusColor();
    }
    // The horizontal bar's position as the program last set it (the bar's
    // handlers compare the user's moves with it).
    int16_t HScrollValue() const { return hScrollValue_; }
    // The vertical bar's position as the program last set it.
    int VScrollValue() const { return vScrollValue_; }
    void SetVScrollValue(int value) { vScrollValue_ = value; }

    // Layout: the main window's controls.
    bool TwelveKeyRow() const { return twelveKeyRow_; }
    const ControlRect& TermStatusPanel() const { return termStatusPanel_; }
    const ControlRect& TerminalWindow() const { return terminalWindow_; }
    const ControlRect& TermVScrollRect() const { return termVScrollRect_; }
    const ControlRect& TermHScrollRect() const { return termHScrollRect_; }
    const ControlRect& KeyBoardPanel() const { return keyBoardPanel_; }
    const ControlRect& KeyBoardStatus() const { return keyBoardStatus_; }  // geometry; shown while the keyboard is locked
    const ControlRect& CursorPosition() const { return cursorPosition_; }
    const ControlRect& CommStatusPanel() const { return commStatusPanel_; }
    const ControlRect& EmptyPanel() const { return emptyPanel_; }
    const ControlRect& InsertStatus() const { return insertStatus_; }  // geometry and caption; shown while insert mode is on
    const ControlRect& CornerPanel() const { return cornerPanel_; }
    const ControlRect& ScreenSizeButton() const { return screenSizeButton_; }
    const ControlRect& FontButton() const { return fontButton_; }
    const ControlRect& ColorButton() const { return colorButton_; }
    const ControlRect& EchoButton() const { return echoButton_; }
    const ControlRect& StopStartButton() const { return stopStartButton_; }
    const ControlRect& TermMsgPanel() const { return termMsgPanel_; }
    const std::array<ControlRect, 12>& ControlButton() const { return controlButton_; }
    const std::array<ControlRect, 12>& CntlLabel1() const { return cntlLabel1_; }
    const std::array<ControlRect, 12>& CntlLabel2() const { return cntlLabel2_; }
    int FuncKeyGap() const { return funcKeyGap_; }  // gap between keys of the row, pixels
    // The pause button tells whether the display is held: red "resume"
    // while it is, else "pause".
    static constexpr const char* kPauseCaption = "pause";
    static constexpr const char* kResumeCaption = "resume";
    void ShowDisplayPaused(bool paused)
    {
        stopStartButton_.ForeColor = paused ? 255 : 0;
        stopStartButton_.Caption = paused ? kResumeCaption : kPauseCaption;
    }
    // The echo and font buttons lose their captions (the link's kind or
    // an automatic connection turns them off).
    void ClearEchoButtonCaption() { echoButton_.Caption.clear(); }
    void ClearFontButtonCaption() { fontButton_.Caption.clear(); }
    // The key row's owner sets the colour of both caption lines of key i
    // (0 to 11) and shows or hides the row's keys (F9 to F12 only on a
    // twelve-key row).
    void SetKeyLabelColor(int i, int color)
    {
        cntlLabel1_[static_cast<std::size_t>(i)].ForeColor = color;
        cntlLabel2_[static_cast<std::size_t>(i)].ForeColor = color;
    }
    void ShowKeyButtons(bool shown)
    {
        for (int i = 0; i < 12; ++i)
            controlButton_[static_cast<std::size_t>(i)].Visible = shown && (twelveKeyRow_ || i < 8);
    }

    // Message panel.
    const std::string& TermMessageText() const { return termMessageText_; }
    // The host's message and the panel that shows it in place of the key row.
    void SetTermMessage(std::string text) { termMessageText_ = std::move(text); }
    void SetTermMsgPanelVisible(bool shown) { termMsgPanel_.Visible = shown; }
    const QImage& TermMsgImage() const { return termMsgImage_; }  // the panel's picture, as wide and high as TermMsgPanel
    int TermMsgBackColor() const { return termMsgBackColor_; }  // the scheme's colours at load: TermBackColor
    int TermMsgForeColor() const { return termMsgForeColor_; }  // and TermTextColor
    int MainBackColor() const { return mainBackColor_; }  // the main window's own back colour

    // ------------------------------------------------------------ the view
    // The terminal view and its window (display/ViewPort.h). The view
    // installs itself with SetView; without one the recording twin stands in.
    const RecordingTerminalView& HeadlessView() const { return headlessView_; }
    TerminalViewPort& View() { return *view_; }
    // The terminal picture takes the keyboard focus (counted in FocusRequests).
    void FocusTerminal();
    void SetView(TerminalViewPort* view) { view_ = view ? view : &headlessView_; }
    int FocusRequests() const { return focusRequests_; }
    int WindowCopies() const { return windowCopies_; }
    // A paint runs (DisplayTermScreen): the picture handed to the window
    // meanwhile is not its last word; the view hears of the end (PaintEnded).
    bool Displaying() const { return displaying_ > 0; }
    // The composed picture handed to the window (counted in WindowCopies).
    void CopyPictureToWindow();
    // The part of SourceDC drawn since the window last took it (in its
    // pixels), for the window to bring only that part to the screen; empty
    // when nothing is known to have changed. Taking it empties it.
    QRect TakeChangedPicture();
    // A form drawn in the terminal window, as the painter sees it.
    InlineFormsPaint& Forms();
    // The layout such a form changes, taken as one value when it starts and
    // put back when it ends: cursor shape, colours, text origin, pointer,
    // width and margins, then the scroll bars, the rows' widths, the font
    // size and the rows and columns the window then holds.
    TerminalLayout TakeLayout() const;
    void RestoreLayout(const TerminalLayout& layout);
    // The message panel laid over the text area from its origin, in the
    // given colours (redrawn when shown).
    void LayOutMessagePanel(int back, int fore);

    // ------------------------------------------------------------ painter
    // Repaints are asked for, not made on the spot: RequestRepaint notes the
    // request and CarryOutRepaint paints once for all requests made since.
    // The receive poll carries the request out at the end of each pass, the
    // heartbeat at the end of its tick and the view when the window's
    // events have settled.
    void RequestRepaint() { repaintPending_ = true; }
    // Every row of the window marked changed and a repaint asked for.
    void RequestFullRepaint();
    // The repaint at a line's end while host text streams in: asked for
    // only when the last paint is more than 80 ms old. The receive poll
    // gives the time it read once for its pass.
    void RequestRepaintIfDue();
    void RequestRepaintIfDue(double now);
    bool RepaintPending() const { return repaintPending_; }
    // Paints if a repaint was asked for; true if it did. Not re-entered: a
    // call made while the paint runs returns false at once.
    bool CarryOutRepaint();
    // While held (a burst's frame of host data), CarryOutRepaint paints
    // nothing and the request waits; its release carries the request out.
    void HoldPaints(bool on) { paintsHeld_ = on; }
    void Form_Paint();
    void TerminalWindow_Paint();

    // Off-screen surfaces and primitives.
    void buildbitmap();
    void killbitmap();
    void copybacktosource(int desiredcolor);
    // Makes BackDC when it is null: the size of SourceDC, in the background
    // colour the picture was last given (nothing without a SourceDC).
    void EnsureBackPicture();
    void drawbox(int X, int Y, int dx, int dy, int desiredcolor);
    void drawtext(const std::string& textline, int X, int Y, int textcolor);
    void changefont(const std::string& desiredfont);

    // Colour schemes.
    void UpdateColorScheme();
    void ChangeColorButton(int Button);
    void ColorButton_MouseUp(int Button, int Shift);
    // The colour button off (no caption) or on again with its caption.
    void SetColorButtonEnabled(bool on);
    // The mouse pointer over the terminal window: 0 the default, 1 an arrow.
    int TerminalPointer() const { return terminalPointer_; }
    void SetTerminalPointer(int shape) { terminalPointer_ = shape; }
    void ColorNext_Click();
    void ColorPrev_Click();
    void InvertColor_Click();
    static const std::array<const char*, 13> ColorSchemeNames;
    // Background, text and half-bright of a scheme (rich = above 8 bits per pixel).
    static void SchemeColors(int index, bool inverse, bool rich, int& back, int& text, int& half);

    // Fonts.
    void SetFontValues();
    bool AdjustFontIndex();
    void ChangeFontSize_Click();
    void DecreaseFontSize_Click();
    void ScreenSizeButton_MouseUp();
    void FontButton_Click();
    static int FontIndexCap(int screenWidth);

    // Screen size and resize.
    void GetTermDimensions(int& rows, int& columns);
    void SetScreenDimensions(int rows, int columns);
    void ChangeScreenSize(int Flag);
    void ChangeSizeMax_Click();
    void Form_Resize();
    // The view reports a new outer size and state of the main window; resize
    // events that only echo the program's own change are dropped here.
    void WindowResized(double widthTwips, double heightTwips, int state);

    // Layout.
    void BuildTermForm();
    void InitControls();  // the controls' sizes given at load

    // Scroll bars.
    // A row's text as the painter shows it: masked runs as '*' (copy and cut use it).
    std::string MaskedText(const std::string& text, const std::string& cntl);
    bool ChangeHScrollValue(int NewValue, bool SetHScrollPos, bool Override);
    // The horizontal bar's range for a line width: the bar moves back within
    // it, its maximum is the width past the visible columns (at least 1).
    void FitHScrollToWidth(int width);
    bool ChangeVScrollValue(int NewValue, bool SetVScrollPos, bool Override);
    void UpdateHScroll();
    void TermHScroll_Change();
    void TermHScroll_Scroll();
    void TermHScroll_GotFocus();
    void TermVScroll_Change();
    void TermVScroll_Scroll();
    void TermVScroll_GotFocus();
    // The user moved a bar (dragging = Scroll notifications, else Change).
    void UserSetHScroll(int value, bool dragging);
    void UserSetVScroll(int value, bool dragging);

    // Status bar and message panel.
    void DisplayTermMsg();
    void ClearTermMsgPanel();
    void TermStatusPanel_MouseUp();
    void KeyBoardPanel_MouseUp();
    void CursorPosition_MouseUp();
    void EmptyPanel_MouseUp();
    void CornerPanel_MouseUp();
    void TermMsgPanel_GotFocus();
    void EchoButton_Click();

    // Glyphs.
    GlyphAtlasCache& Glyphs() { return glyphs_; }

    // Helpers.
    static uint32_t ToQRgb(int color);
    static int RoundHalfEven(double x);

private:
    // BuildTermForm's steps: the status bar's panels and buttons, the message
    // panel and the insert-mode indicator along the bar's width; the
    // function-key row's size class, gap and places by the keyboard layout.
    void LayoutStatusBar();
    void LayoutFunctionKeyRow();

    // The window's state (read through the accessors above).
    int textOriginX_ = 8;
    int textOriginY_ = 8;
    int twipsPerPixelX_ = 15;
    int twipsPerPixelY_ = 15;
    std::array<std::string, 8> termFontTable_;
    std::string termFontName_;
    std::string lineFontName_;
    int cellHeight_ = 16;
    int cellWidth_ = 8;
    double fontScale_ = 1.0;
    int cursorBarHeight_ = 2;
    int cursorBarWidth_ = 8;
    int underlineHeight_ = 1;
    int screenWidth_ = 1280;
    int screenHeight_ = 1024;
    int colorDepth_ = 32;
    int termBackColor_ = 0x000000;
    int termTextColor_ = 0x00C0FF;
    int halfBrightColor_ = 0x0094CF;
    int curTextColor_ = 0x00C0FF;
    int screenRows_ = 24;
    int visibleCols_ = 80;
    bool resizeInProgress_ = false;
    int savedScreenRows_ = 0;
    int savedVisibleCols_ = 0;
    QImage sourceDC_;
    QImage backDC_;
    int brushColor_ = 0;
    std::string termFontFace_;
    int lineFontActive_ = 0;
    int formBitmapHeight_ = 2432;
    int backBitmapRows_ = 152;
    int maxBitmapHeight_ = 2432;
    int maxBitmapRows_ = 150;
    ScrollBarState termHScroll_;
    int vScrollValue_ = 0;
    bool twelveKeyRow_ = false;
    ControlRect termStatusPanel_;
    ControlRect terminalWindow_;
    ControlRect termVScrollRect_;
    ControlRect termHScrollRect_;
    ControlRect keyBoardPanel_;
    ControlRect keyBoardStatus_;
    ControlRect cursorPosition_;
    ControlRect commStatusPanel_;
    ControlRect emptyPanel_;
    ControlRect insertStatus_;
    ControlRect cornerPanel_;
    ControlRect screenSizeButton_;
    ControlRect fontButton_;
    ControlRect colorButton_;
    ControlRect echoButton_;
    ControlRect stopStartButton_;
    ControlRect termMsgPanel_;
    std::array<ControlRect, 12> controlButton_;
    std::array<ControlRect, 12> cntlLabel1_;
    std::array<ControlRect, 12> cntlLabel2_;
    int funcKeyGap_ = 1;
    std::string termMessageText_;
    QImage termMsgImage_;
    int termMsgBackColor_ = 0x000000;
    int termMsgForeColor_ = 0x00C0FF;
    int mainBackColor_ = 0;

    // Colours are red + 256 green + 65536 blue.
    static constexpr int kTraceColor = 0x0000FF;             // red
    static constexpr int kControlCharactersColor = 0xFF0000; // blue
    bool controlCharactersShown_ = false;
    bool traceShown_ = false;
    void ApplyCommStatusColor()
    {
        commStatusPanel_.ForeColor = traceShown_ ? kTraceColor : controlCharactersShown_ ? kControlCharactersColor : 0;
    }
    int terminalPointer_ = 0;
    friend struct RenderingTestAccess;
    RecordingTerminalView headlessView_;
    TerminalViewPort* view_ = &headlessView_;
    int focusRequests_ = 0;
    int windowCopies_ = 0;
    int buildCount_ = 0;
    // The paint itself: display memory's change marks drawn into SourceDC,
    // the cursor, the selection and the bars' upkeep. The repaint requests
    // and this class's own handlers (scroll bars, colours, screen size) run it.
    void DisplayTermScreen();
    bool repaintPending_ = false;
    bool paintsHeld_ = false;
    bool painting_ = false;
    int displaying_ = 0;  // DisplayTermScreen calls under way

    int leftCol_ = 0;
    MainWindowGeometry window_;
    bool blinkRequest_ = false;
    bool blinkClockStopped_ = false;
    int blinkCycle_ = 1;
    bool blinkPhase_ = true;
    double lastPaintTime_ = 0;
    double lastDrawnTime_ = -1e9;
    // Where the cursor was last drawn, and in what shape.
    int cursorDrawnCol_ = 0;
    int cursorDrawnRow_ = 0;
    int cursorDrawnShape_ = 0;
    int cursorLineNumber_ = 1;
    ScrollBarState termVScroll_;
    int16_t hScrollValue_ = 0;

    // The font size buttons: the next font index step places up (+1) or down
    // (-1), wrapping round; the new size is applied and stored.
    void StepFontSize(int step);

    // Painter working state (one paint).
    int PaintRow = 0;
    int PaintLine = 0;
    int PaintX = 0;
    int PaintY = 0;
    // The part of the picture just restored from the background for the
    // row being composed: a plain piece inside it needs no restoring again.
    QRect RowRestored;
    std::string RowText;
    int RowTextLen = 0;
    int PaintCol = 1;
    // Where the paint stands in one of the row's run strings: the pair whose
    // length byte is at Pos (-1 once past the last), its code and the
    // columns it covers from Start (0-based).
    struct RunWalk {
        char Code;
        int Pos;
        int Start;
        int Len;
    };
    RunWalk EnhRun{' ', 0, 0, 0};
    RunWalk SetRun{'I', 0, 0, 0};
    int PieceLen = 0;
    std::string PieceText;
    bool PieceVisible = true;

    void FullPass();
    void ChangedLinesPass();
    void ComposeRow(bool restoreBackground);
    // w at the pair of s that holds column c (1-based); none as the code
    // when s is empty.
    void LookupRun(RunWalk& w, const std::string& s, int c, char none);
    void MaskRowText(const std::string& cntl);
    void CombinedWalk(const std::string& cntl, const std::string& shift);
    void SetWalk(const std::string& shift);
    void EnhWalk(const std::string& cntl);
    // w on to the next pair of s, or past the end with none as the code.
    void NextRunPair(RunWalk& w, const std::string& s, char none);
    // w's Pos, Code and Len on to the next pair of s; false past the last.
    bool StepRunPair(RunWalk& w, const std::string& s);
    void DrawRestOfRow();  // the row's text from PaintCol on, when there is any
    void ChooseFace();
    void DrawPieceBackground();
    void DrawPieceText();
    void DrawCursorCell(int col, int line, int shape, bool draw);
    void CursorStep();
    void SelectionPhase();
    void CursorPanelAndVScroll();
    void RestoreFromBack(int x, int y, int w, int h);
    void KeepWindowOnScreen();
    void SizeMemoryRepaintHints();

    Platform& platform_;
    Links links_;  // the collaborators and hooks, as Connect hands them over
    GlyphAtlasCache glyphs_;
    const GlyphAtlas* face_ = nullptr;  // face selected into SourceDC
    std::unique_ptr<InlineFormsPaint> forms_;
    int backFill_ = -1;                 // colour of the plain background, -1 = unknown
    QRect pictureChanged_;              // drawn in SourceDC since the window took it
    void PictureChanged(const QRect& area) { pictureChanged_ |= area; }
    bool vScrollActed_ = false;         // the last vertical bar move scrolled
    // The program's own size or state change not yet echoed by the window system.
    bool ownChangePending_ = false;
    double ownWidth_ = 0, ownHeight_ = 0;
    int ownState_ = 0;
};

} // namespace mv
