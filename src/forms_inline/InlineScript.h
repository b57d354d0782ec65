#pragma once
// The script reader of the forms drawn into the terminal window: one run
// reads the script line by line, draws into the terminal's back picture and
// builds the objects; the end of the run waits (on the event loop, by a
// deadline) and then finishes the objects.

#include "forms_inline/InlineObjects.h"
#include "forms_inline/ResourceFetch.h"
#include "forms_inline/SoundPort.h"

#include <QElapsedTimer>
#include <QImage>
#include <QPolygon>
#include <QTimer>

#include <cstdint>
#include <functional>
#include <istream>
#include <string>
#include <vector>

namespace mv {

struct InlineScriptTestAccess;

// The number at the start of a token: sign, digits, point, exponent, or a
// "&H" / "&O" number with an optional trailing "&"; 0 without one.
double InlineNumber(const std::string& token);
// Nearest whole number, halves to the even one; 0 when out of range.
int InlineNearest(double v);
// The parameter part of a line: trimmed, upper-cased when asked, its first
// and last character dropped (fewer than two characters stay as they are).
std::string InlineParams(const std::string& rest, bool upper);
// The items of a list text (each item followed by the separator; a
// separator after "\" belongs to the item).
std::vector<std::string> InlineListItems(const std::string& text, const std::string& sep);
// Colour value red + 256 green + 65536 blue as a picture pixel.
std::uint32_t InlinePixel(int colour);

// Drawing attributes of one run.
struct TermDrawingState {
    std::string FontFace = "Arial";
    int FontSize = 18;
    int FontWeight = 0;
    int FontItalic = 0, FontUnderline = 0, FontStrikeout = 0;
    int FontAngle = 0;
    int FontColor = 0;
    int ShadowXOffset = 0, ShadowYOffset = 0, ShadowColor = 0;
    int TextAlign = 0;
    int FillColor = 0;
    int PenColor = 0;
    int PenWidth = 1;
    int PenStyle = 0;  // 0 solid, 5 null
    bool BlendOn = false;
    int BlendColor = 0;
};

// The terminal values that /TERM and /TEXTFONTCOLOR change.
class InlineTerminal {
public:
    virtual ~InlineTerminal() = default;
    virtual void SetTextColor(int c) = 0;      // full-bright text
    virtual void SetHalfBrightColor(int c) = 0;
    virtual void SetBackColor(int c) = 0;
    virtual void SetCurTextColor(int c) = 0;
    virtual void SetVisibleCols(int n) = 0;
    virtual void SetTextOrigin(int x, int y) = 0;
    virtual int TextOriginX() const = 0;
    virtual int TextOriginY() const = 0;
    virtual void SetCursorStyle(int style) = 0;  // 0 hidden, 1 underline, 2 block

    // The end of a run lays the terminal out around the form; the defaults
    // do nothing (a script run on a picture of its own).
    // The mode is still on: a run whose wait ended because the mode was
    // left lays nothing out.
    virtual bool ModeOn() const { return true; }
    // The back picture shown in the window again.
    virtual void ShowBackPicture() {}
    // Wallpaper: the form stays fixed behind the text; rowsOverride rows,
    // or as many as fit when 0.
    virtual void LayOutWallpaper(int rowsOverride) {}
    // Form: the form scrolls with the text rows, which are fitted to its
    // formRows rows. widthAtEntry 1 (the display was narrower than 200
    // columns when the mode was entered) widens it and becomes 2.
    virtual void LayOutForm(int formRows, int& widthAtEntry) {}
};

// The object-style settings that the object lines' options change; they
// carry from one object line to the next within a run.
struct InlineObjectStyle {
    int BorderFlag = 0, BorderStyle = 0, BorderWidth = 1, BorderColor = 0;
    int FillFlag = 0, FillColor = 0xFFFFFF;
    int BlendFlag = 0, BlendColor = 0xFFFFFF;
    int ShadowFlag = 0, ShadowX = 3, ShadowY = 3, ShadowColor = 0;
    int TextAlign = 0, TextColor = 0, EntryColor = 0, PickHeight = 1;
};

// What a run needs of the terminal window.
struct InlineCanvas {
    QImage* Back = nullptr;  // the back picture
    double FontScale = 1.0;
    int InnerWidth = 800;    // the main window's inner width in pixels
    int CellHeight = 16;
    int FormBitmapHeight = 2432;
    int MaxRow = 99;
    std::string CacheFolder;          // where /PLAY, /IMAGE and /PURGE find files
    InlineTerminal* Term = nullptr;
    // The terminal cursor style when the mode was entered, which a return
    // to wallpaper puts back (0 hidden, 1 underline, 2 block).
    int EntryCursorStyle = 1;
};

class InlineScript {
public:
    // formLayout is the terminal's form layout flag (0 wallpaper, 1 form).
    InlineScript(InlineObjects& objects, int& formLayout);

    // Runs the script text. Returns 0; nothing when a wait of an earlier
    // run is pending.
    int Run(const std::string& script, const InlineCanvas& canvas);
    // Ends a pending wait now (the mode was left).
    void CancelWait();

    // The pause button: the test whether it holds the display now. A wait
    // at the end of a run does not end meanwhile, and its time does not run on.
    void SetPauseActive(std::function<bool()> active) { pauseActive_ = std::move(active); }
    // The pause button held (true) or let go of the display: the time in
    // between moves MarkTick on, so that it keeps its distance from the clock.
    void PauseChanged(bool paused);

    // The drawing attributes of the current run.
    const TermDrawingState& State() const { return state_; }
    int FormHeight() const { return formHeight_; }  // design units; 0 until a /BACKGROUND ran
    // A new mode's forms: no /BACKGROUND has run.
    void ClearFormHeight() { formHeight_ = 0; }
    int WaitTime() const { return waitTime_; }      // ms of the current run
    int RowsOverride() const { return rowsOverride_; }
    // A /WAITUNTIL ran and the run has not finished since.
    bool ScriptWaitActive() const { return scriptWaitActive_; }
    // The clock at the last /SETMARK (a pause moves it on).
    std::int64_t MarkTick() const { return markTick_; }
    int FormRows() const { return formRows_; }      // rows of the form in form layout
    // The vertices of the last /POLYGON or /POLYLINE (at most 101).
    const QPolygon& PolyPoints() const { return polyPoints_; }
    const InlineObjectStyle& ObjectStyle() const { return objectStyle_; }
    bool Finished() const { return finished_; }     // the last run's end-of-script work has run

    // The end of a run: OnFinished after its end-of-script work; WaitEnded
    // after that, when the run's wait ran out (not when leaving the mode cut
    // it short).
    void SetOnFinished(std::function<void()> f) { onFinished_ = std::move(f); }
    void SetWaitEnded(std::function<void()> f) { waitEnded_ = std::move(f); }
    // The end of the run waits for a time, a sound or a resource fetch.
    bool Waiting() const { return waiting_; }
    // 1 while the display narrower than 200 columns at the mode's entry has
    // not been widened yet, 2 once it has; 0 otherwise. Set at the entry.
    int WidthAtEntry() const { return widthAtEntry_; }
    void SetWidthAtEntry(int w) { widthAtEntry_ = w; }
    // The object drawing of the end of a run: the radio buttons after the
    // groups are settled, all values after the form layout.
    void SetDrawRadioValues(std::function<void()> f) { drawRadioValues_ = std::move(f); }
    void SetDisplayObjValues(std::function<void()> f) { displayObjValues_ = std::move(f); }

    // Sound, resources: the ports a run plays and fetches through (none:
    // /PLAY plays nothing, /RESOURCES fetches nothing).
    void SetSound(SoundPort* sound) { sound_ = sound; }
    void SetFetch(ResourceFetch* fetch) { fetch_ = fetch; }
    // The timer interval of each sound device, ms: a /PLAY's delay while
    // the line starts its sound, 0 between lines.
    int WaveTimerInterval() const { return waveTimerInterval_; }
    int MidiTimerInterval() const { return midiTimerInterval_; }
    // The files the run's /RESOURCES lines named, each followed by a blank.
    const std::string& ResourceList() const { return resourceList_; }
    // A resource fetch of this run is under way.
    bool TransferPending() const { return transferPending_; }
    static constexpr int kSoundGraceMs = 2000;      // a sound wait ends at its length plus this
    static constexpr int kResourceLimitMs = 60000;  // the longest wait for (and run of) a resource fetch

    // A line's first token, upper-cased, and how the loop treats it.
    static int CommandNumber(const std::string& word);

private:
    void RunLine(const std::string& line, std::istream& in);
    void Background(std::string rest);
    // A box, polygon or oval starts from the plain pen without blending; its
    // parameters read as InlineParams reads them.
    std::string ShapeParams(const std::string& rest);
    void ReadShape(std::string& rest, int& x1, int& y1, int& x2, int& y2, bool blend);
    void Box(std::string rest);
    void DrawBoxShape(int x1, int y1, int x2, int y2);
    void Poly(std::string rest, bool closed);
    void Oval(std::string rest);
    void Line(std::string rest);
    void Font(std::string rest);
    void Text(std::string rest);
    void Grid();
    void WaitUntil(std::string rest);
    void TermCmd(std::string rest);
    void TextFontColor(std::string rest);
    void Play(std::string rest);
    void Image(std::string rest);
    void Resources(std::string rest);
    void ResourceServer(std::string rest);
    void Purge(std::string rest);
    void PollWait();
    void ObjectLine(int number, std::string rest);
    bool StyleOption(const std::string& k, std::string& rest, bool withBorder, bool withFill);
    void DrawCheckBox(int x, int y);
    void ModObject(std::string rest);
    void Goto(std::string rest);
    void Mode(std::string rest);
    void StartBlock(std::istream& in);
    void SetPickValue(forms::PickRecord& p, const std::string& value);
    void EndOfScript();
    // layOut false: the wait was cut short by leaving the mode, so the
    // terminal is not laid out around the form.
    void Finish(bool layOut = true);
    int Scaled(const std::string& token) const;
    void FillRect(int x1, int y1, int x2, int y2, int colour);
    void Outline(int x1, int y1, int x2, int y2);

    friend struct InlineScriptTestAccess;

    std::function<bool()> pauseActive_;
    TermDrawingState state_;
    int formHeight_ = 0;
    int waitTime_ = 0;
    int rowsOverride_ = 0;
    bool scriptWaitActive_ = false;
    std::int64_t markTick_ = 0;
    int formRows_ = 0;
    QPolygon polyPoints_;
    InlineObjectStyle objectStyle_;
    bool finished_ = false;
    std::function<void()> onFinished_;
    std::function<void()> waitEnded_;
    int widthAtEntry_ = 0;
    std::function<void()> drawRadioValues_;
    std::function<void()> displayObjValues_;
    SoundPort* sound_ = nullptr;
    ResourceFetch* fetch_ = nullptr;
    int waveTimerInterval_ = 0, midiTimerInterval_ = 0;
    std::string resourceList_;
    bool transferPending_ = false;

    InlineObjects& objs_;
    int& layout_;
    InlineCanvas canvas_;
    QElapsedTimer waitClock_;
    QTimer pollTimer_;
    bool waiting_ = false;  // the end of a run waits
    bool soundWait_ = false;
    long long waitLimit_ = 0;
    long long waitRun_ = 0;     // ms of the wait, paused time left out
    long long lastPoll_ = 0;    // the wait clock at the last poll
    std::int64_t pausedAt_ = -1;  // the clock when the pause began, -1 when none
    bool Paused() const { return pauseActive_ && pauseActive_(); }
};

} // namespace mv
