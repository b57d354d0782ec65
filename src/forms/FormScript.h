#pragma once
// The form script interpreter: reads the form script line by line and
// carries out each command line. The drawing commands paint the form's
// static picture onto the background layer; the object lines build the
// form's objects into the object model (through its FormBuilder) and draw
// their fields; the end of a run copies the layers up, builds the tab order,
// gives the first focus and binds the function keys.
//
// Headless: the window side hands in its sizes, size step and hooks (fatal
// message, caption, debug sink); the tool morvex-formshot drives it
// without a window.

#include "forms/DrawingState.h"
#include "forms/Layers.h"
#include "forms/ObjectOptions.h"
#include "forms/ObjectRects.h"
#include "host/HostNeeds.h"

#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace mv {
class Platform;
}

namespace mv::forms {

class FormBuilder;

// Where the lines of a run come from. Open() is the frame's test whether the
// script can be read; ReadLine gives the lines in order (false at the end).
class ScriptLines {
public:
    virtual ~ScriptLines() = default;
    virtual bool Open() = 0;
    virtual bool ReadLine(std::string& line) = 0;
    virtual void Close() {}
    // What the lines read so far ended in: a CR (with or without its LF),
    // and an LF that stayed inside a line.
    bool SawCr() const { return sawCr_; }
    bool SawLoneLf() const { return sawLoneLf_; }

protected:
    bool sawCr_ = false;
    bool sawLoneLf_ = false;
};

// The lines of a file: they end at CR or CR LF (a lone LF stays in its
// line); a line longer than kMaxScriptLine is cut there.
class FileScriptLines : public ScriptLines {
public:
    explicit FileScriptLines(std::string path) : path_(std::move(path)) {}
    ~FileScriptLines() override { Close(); }
    bool Open() override;
    bool ReadLine(std::string& line) override;
    void Close() override;
    static constexpr std::size_t kMaxScriptLine = 64 * 1024;

private:
    std::string path_;
    std::FILE* f_ = nullptr;
};

// The lines of a text held in memory (tests).
class TextScriptLines : public ScriptLines {
public:
    explicit TextScriptLines(std::string text) : text_(std::move(text)) {}
    bool Open() override { return true; }
    bool ReadLine(std::string& line) override;

private:
    std::string text_;
    std::size_t pos_ = 0;
};

// Design sizes above this are refused like layers that cannot be made.
inline constexpr std::int32_t kMaxDesignSide = 10000;

class FormScript : public host_needs::FormRunState {
public:
    FormScript();
    ~FormScript();

    // ---- Window-level values ------------------------------------------------
    // The drawing attributes current at the line being read.
    DrawingState& State() { return state_; }
    const DrawingState& State() const { return state_; }
    // The layers the run draws on.
    PictureLayers& Layers() { return layers_; }
    const PictureLayers& Layers() const { return layers_; }
    // The form's size in script units (ScriptBackgroundWidth/Height).
    std::int32_t DesignWidth() const { return designWidth_; }
    std::int32_t DesignHeight() const { return designHeight_; }
    void SetDesignWidth(std::int32_t w) { designWidth_ = w; }
    void SetDesignHeight(std::int32_t h) { designHeight_ = h; }
    // The visible form area in pixels.
    std::int32_t DisplayWidth() const { return displayWidth_; }
    std::int32_t DisplayHeight() const { return displayHeight_; }
    void SetDisplayWidth(std::int32_t w) { displayWidth_ = w; }
    void SetDisplayHeight(std::int32_t h) { displayHeight_ = h; }
    // The size step in use and its metrics (set by SetSizeStep).
    int SizeIndex() const { return sizeIndex_; }
    float ScaleFactor() const { return scaleFactor_; }
    std::int32_t CharWidth() const { return charWidth_; }
    std::int32_t CharHeight() const { return charHeight_; }
    // The scale alone (a programmatically maximised window about to fit).
    void SetScaleFactor(float f) { scaleFactor_ = f; }
    // Requests to the next run, cleared at the end of every run.
    bool NewFormLoaded() const { return newFormLoaded_; }
    bool RebuildForm() const { return rebuildForm_; }
    void SetNewFormLoaded(bool on) { newFormLoaded_ = on; }
    void SetRebuildForm(bool on) { rebuildForm_ = on; }
    // The cache folder: pictures are looked up and purges made there.
    const std::string& CacheFolder() const { return cacheFolder_; }
    void SetCacheFolder(std::string folder) { cacheFolder_ = std::move(folder); }
    // /PURGE deletes files (a picture made outside the window leaves the
    // folder it reads alone).
    bool PurgeEnabled() const { return purgeEnabled_; }
    void SetPurgeEnabled(bool on) { purgeEnabled_ = on; }

    // The object model the object lines build into; without one they are
    // passed over.
    FormsModel* Model() const { return model_; }
    void SetModel(FormsModel* model) { model_ = model; }
    // The object lines' sticky options.
    ObjectOptions& Options() { return options_; }
    const ObjectOptions& Options() const { return options_; }
    // The window caption of /CAPTION.
    const std::string& Caption() const { return caption_; }
    // The resource files of the run's /RESOURCES lines, each followed by one
    // blank.
    const std::string& ResourceList() const { return resourceList_; }
    // The runs that have opened their script, counted from 1 (the resource
    // lines of one run share one time limit).
    std::uint64_t RunsStarted() const { return runsStarted_; }

    // ---- Hooks of the window ---------------------------------------------------
    // What a run calls out to: filled in once by whoever puts the window
    // together (the forms window, the headless picture maker) or by a test.
    struct Hooks {
        // Shows a fatal message box (title, text) and runs the window's unload
        // step; true when the window is gone (the run then ends at once). Empty:
        // the window counts as gone.
        std::function<bool(const std::string& title, const std::string& text)> Fatal;
        DebugSink Debug;
        // Shows a new window caption.
        std::function<void(const std::string& caption)> SetCaption;
        // Fetches the missing files of ResourceList from the resource server and
        // returns when they are done.
        std::function<void()> DownloadResources;
        // Before the files are fetched: the window shows the form as drawn so
        // far (the upper layers hold it), in place of what it showed before.
        std::function<void()> ShowDrawnSoFar;
        // The end of a run, after the layers are copied up and the focus is set:
        // the window shows the visible part and draws the focus.
        std::function<void()> AfterRun;
        // Lets pending window events run between two lines of a run, so that the
        // window stays responsive while a long form is read. A run calls it at
        // most every LineEventsInterval seconds of its own work; afterwards it
        // reads on only while its form is the one it builds (the objects were
        // not emptied meanwhile). Drawing never lets events run.
        std::function<void()> BetweenLines;
        // The clock a run is timed by (monotonic seconds); empty: the steady
        // clock.
        std::function<double()> Clock;
        // The window's bell.
        std::function<void()> Beep;
    };
    Hooks& Calls() { return hooks_; }
    const Hooks& Calls() const { return hooks_; }
    static constexpr double LineEventsInterval = 0.02;
    // The platform whose events drawing bars (none: nothing is barred).
    Platform* platform() const { return platform_; }
    void SetPlatform(Platform* platform) { platform_ = platform; }

    // A run that has worked longer than this many seconds stops after the
    // line it has reached, as if the script ended there (a gradient that
    // line paints stops at the row it has reached): the end of the run
    // still makes the objects built so far work. The bell rings and the
    // debug log says so. (The window's polling and the host link wait while
    // a run works, so a host's endless script must not hold them.) Only the
    // run's own work counts: the time it waits for its resource downloads
    // (which have a time limit of their own), for the user to answer a
    // message and for the events let run between its lines does not.
    double RunTimeLimit() const { return runTimeLimit_; }
    void SetRunTimeLimit(double seconds) { runTimeLimit_ = seconds; }

    // The metrics step: ScaleFactor, CharWidth, CharHeight of SizeTable row
    // sizeIndex; the data layer's step font follows.
    void SetSizeStep(int sizeIndex);
    // Sizes the layers for the design size at the current step (scaled,
    // raised to the display and rounded up to whole cells beyond it).
    void SizeLayerSize();

    // Runs the script. Returns the number of the last failed step (0: none).
    // Opening the script may wait with window events running; a run asked
    // for from inside a run does nothing (the running one reads the same
    // script).
    int InterpretScript(ScriptLines& lines);
    bool Running() const { return running_; }
    // The window goes while a run works (or waits for its files): the run
    // ends after the line it is on, reads no more lines and builds nothing
    // more. Nothing when no run works.
    void Halt()
    {
        if (running_) halted_ = true;
    }

    // ---- For tests ----------------------------------------------------------
    // Runs one line as the line loop does.
    void RunLine(const std::string& line);
    // Run-local values.
    std::int32_t ShadowX() const { return shadowX_; }
    std::int32_t ShadowY() const { return shadowY_; }
    int TextAlignment() const { return textAlignment_; }
    int LastError() const { return lastError_; }
    bool Halted() const { return halted_; }  // the window went away during the run
    // The objects were emptied under the last run (a new form began, or a
    // rebuild): it stopped without building the rest.
    bool Replaced() const { return replaced_; }
    bool CutShort() const { return cutShort_; }  // the last run stopped at its time limit

private:
    DrawingState state_;
    PictureLayers layers_{state_};
    std::int32_t designWidth_ = 800;
    std::int32_t designHeight_ = 600;
    std::int32_t displayWidth_ = 800;
    std::int32_t displayHeight_ = 600;
    int sizeIndex_ = 2;
    float scaleFactor_ = 1.0f;
    std::int32_t charWidth_ = 8;
    std::int32_t charHeight_ = 16;
    bool newFormLoaded_ = false;
    bool rebuildForm_ = false;
    std::string cacheFolder_;
    bool purgeEnabled_ = true;
    FormsModel* model_ = nullptr;
    ObjectOptions options_;
    std::string caption_;
    std::string resourceList_;
    std::uint64_t runsStarted_ = 0;
    Hooks hooks_;
    Platform* platform_ = nullptr;
    double runTimeLimit_ = 10.0;
    std::int32_t shadowX_ = 0, shadowY_ = 0;
    int textAlignment_ = 0;
    int lastError_ = 0;
    bool halted_ = false;
    bool replaced_ = false;
    bool cutShort_ = false;

    // The coordinates of the run's shape lines: a value that does not fit
    // leaves the one of the earlier line.
    std::int64_t X1_ = 0, Y1_ = 0, X2_ = 0, Y2_ = 0, PX_ = 0, PY_ = 0;
    bool running_ = false;
    // The run's builder of objects (holds the run's list of object names).
    std::unique_ptr<FormBuilder> builder_;

    // The last grid drawn on the background: everything its pixels depend
    // on, the background's picture just after it (QImage::cacheKey, which
    // moves with every write), and the text position and colour its labels
    // left in the layer. A grid sets each pixel it touches outright (thin
    // lines and unsmoothed text, no blending), the same pixels in the same
    // order each time, so drawn again on the picture it left it changes none
    // of them.
    struct GridMark {
        qint64 picture = 0;
        std::int64_t layerWidth = 0, layerHeight = 0;
        int dotsX = 0, dotsY = 0;
        double pixelRatio = 0;
        std::int64_t backgroundWidth = 0, backgroundHeight = 0;
        std::int32_t designWidth = 0, designHeight = 0;
        float scaleFactor = 0;
        std::int32_t charWidth = 0, charHeight = 0;
        QFont font;
        int textAlign = 0;
        bool labelled = false;
        std::int64_t currentX = 0, currentY = 0;
        Colour textColour = 0;
        bool SameGrid(const GridMark& o) const;
    };
    std::optional<GridMark> lastGrid_;

private:
    // Options shared by the shape commands.
    enum Accepts : unsigned {
        OptFill = 1, OptBlend = 2, OptNoBlend = 4, OptPenWidth = 8, OptPenColor = 16,
        OptHeight = 32, OptWidth = 64,
    };
    struct OptionTargets {
        std::int32_t* designWidth = nullptr;   // "WIDTH"
        std::int32_t* designHeight = nullptr;  // "HEIGHT"
        bool lineRule = false;                 // "PENWIDTH" as /LINE reads it
        const std::string* first = nullptr;    // the token that ended a vertex list
    };
    void ReadOptions(std::string& rest, unsigned accepts, const OptionTargets& targets);
    void ReadOptions(std::string& rest, unsigned accepts);
    bool ReadColour(std::string& rest, Colour& out);
    // A scaled value from the next token; false when it does not fit.
    bool ScaledToken(std::string& rest, std::int32_t& out);
    bool ScaledToken(std::string& rest, std::int64_t& out);
    void Fail() { lastError_ = 6; }  // an overflow: the target keeps its value
    double Now() const;
    // Runs a step that waits for something outside the run (a download, a
    // message box, the window's events); its time is not the run's own work.
    template <class Step>
    auto Waiting(Step&& step)
    {
        const double from = Now();
        class Count {
        public:
            Count(FormScript& s, double from) : s_(s), from_(from) {}
            ~Count() { s_.waited_ += s_.Now() - from_; }

        private:
            FormScript& s_;
            double from_;
        } count(*this, from);
        return step();
    }
    double waited_ = 0;  // seconds of the running run spent in Waiting
    double started_ = 0;  // when the running run began its lines
    // The running run has worked longer than RunTimeLimit. A drawing step
    // that works row by row asks this between its rows and stops, so one
    // line cannot hold the window past the limit either.
    bool OverTime() const;
    void Log(DebugCategory c, const std::string& type, const std::string& text);

    void FillBackground();
    void ApplyScriptFont();
    void OutlineRule(bool useBlend);
    // The corners and options of /BOX and /OVAL; true when a blend filled the
    // rectangle with its gradient (the shape is then done).
    bool ReadShapeRect(std::string& rest);
    QPolygonF ReadVertices(std::string& rest, std::string& first);
    // A polygon's or a polyline's line: a solid pen, the vertices, then the
    // options it accepts (the first of them the token that ended the
    // vertices) and the outline's rule.
    QPolygonF ReadShapeLine(std::string& rest, unsigned accepts, bool useBlend);

    void CmdBackground(std::string params);
    void CmdBox(std::string params);
    void CmdPolygon(std::string params);
    void CmdPolyline(std::string params);
    void CmdOval(std::string params);
    void CmdLine(std::string params);
    void CmdFont(std::string params);
    void CmdText(std::string params);
    void CmdImage(std::string params);
    void CmdPurge(std::string params);
    void CmdGrid();
    bool BitmapsFatal(const char* text);

    // Object lines and the lines about the window, tab order, keys and
    // resources.
    void CmdObject(const std::string& word, std::string params);
    bool BeginObject(const std::string& word, int& kind, unsigned& accepts);
    void ReadObjectPlace(int kind, std::string& rest);
    void ReadObjectOptions(unsigned accepts, std::string& rest);
    int AddObject(int kind);
    void DrawNewObject(int kind, int i);
    void CmdFunctionKey(int n, const std::string& params);
    void CmdResources(std::string params);
    void CmdResourceServer(std::string params);
    bool NumberOption(std::string& rest, std::int32_t& out);
    bool ColourOption(std::string& rest, Colour& out);
    void EndOfRun();

public:
    // The static part of each object kind, drawn on the background layer.
    void DrawFieldStyle(const PixelRect& field, const std::string& style, Colour colour,
                        std::int32_t penWidth);
    void DrawCheckBox(std::int32_t x, std::int32_t y);
    void DrawRadioButton(std::int32_t x, std::int32_t y);

    // ---- Values on the data layer ------------------------------------------
    // Redraws one object's value on the data layer and copies it up to the
    // cursor layer; for a radio button, lostIndex is the member that lost
    // the selection (0: none).
    void DrawNewData(int ObjType, int ObjIndex, int lostIndex = 0);
    // A text value as at most `lines` lines of `length` cells, aligned, at
    // pixel (x, y) of the data layer.
    void DrawTextValueA(const std::string& text, int lines, int length, int align, Colour colour,
                        std::int64_t x, std::int64_t y);
    // One line of a laid-out text value: Indent blanks in front of Text
    // align it (right or centred); the blanks are counted, not built, so a
    // field of any length costs no more than its text.
    struct TextLine {
        std::size_t Indent = 0;
        std::string Text;
        bool operator==(const TextLine&) const = default;
    };
    // The lines a text value is laid out into (no more than `lines`).
    static std::vector<TextLine> LayOutText(const std::string& text, int lines, int length, int align);
    void DrawPicklistValue(int ObjIndex);
    void DrawCheckValue(int ObjIndex);
    // copyUp: the dot's square is copied to the cursor layer as well.
    void DrawRadioValue(int ObjIndex, bool copyUp = true);
    // Every value of the form. Display fields are drawn even on a form
    // without focusable objects.
    void DisplayObjValues();
};

// The message texts of the fatal failures.
extern const char* const kFatalTitle;
extern const char* const kFatalStartText;       // the layers at the start of a fresh form
extern const char* const kFatalBackgroundText;  // the layers of /BACKGROUND

} // namespace mv::forms
