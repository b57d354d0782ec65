#pragma once
// The form script interpreter: reads the form script line by line and
// carries out each command line. The drawing commands paint the form's
// static picture onto the background layer; the object commands are the
// object model's and are recognised and passed over here.
//
// Headless: the window side hands in its sizes, size step and hooks (fatal
// message, polling timer, debug sink); the tool morvex-formshot drives it
// without a window.

#include "forms/DrawingState.h"
#include "forms/Layers.h"

#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace mv::forms {

// Where the lines of a run come from. Open() is the frame's test whether the
// script can be read; ReadLine gives the lines in order (false at the end).
class ScriptLines {
public:
    virtual ~ScriptLines() = default;
    virtual bool Open() = 0;
    virtual bool ReadLine(std::string& line) = 0;
    virtual void Close() {}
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

class FormScript {
public:
    FormScript();

    // ---- Window-level values ------------------------------------------------
    DrawingState state;
    PictureLayers layers{state};
    // The form's size in script units (ScriptBackgroundWidth/Height).
    std::int32_t DesignWidth = 800;
    std::int32_t DesignHeight = 600;
    // The visible form area in pixels.
    std::int32_t DisplayWidth = 800;
    std::int32_t DisplayHeight = 600;
    // The size step in use and its metrics.
    int SizeIndex = 2;
    float ScaleFactor = 1.0f;
    std::int32_t CharWidth = 8;
    std::int32_t CharHeight = 16;
    // Requests to the next run, cleared at the end of every run.
    bool NewFormLoaded = false;
    bool RebuildForm = false;
    // The cache folder: pictures are looked up and purges made there.
    std::string CacheFolder;
    // /PURGE deletes files (a picture made outside the window leaves the
    // folder it reads alone).
    bool PurgeEnabled = true;

    // ---- Hooks of the window ---------------------------------------------------
    // Shows a fatal message box (title, text) and runs the window's unload
    // step; true when the window is gone (the run then ends at once). Empty:
    // the window counts as gone.
    std::function<bool(const std::string& title, const std::string& text)> Fatal;
    // The window's polling timer off (false) during a run and on (true) after.
    std::function<void(bool on)> PollingTimer;
    DebugSink Debug;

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

    // ---- For tests ----------------------------------------------------------
    // Runs one line as the line loop does.
    void RunLine(const std::string& line);
    // Run-local values.
    std::int32_t ShadowX = 0, ShadowY = 0;
    int TextAlignment = 0;
    int LastError = 0;
    bool Halted = false;  // the window went away during the run

private:
    // The coordinates of the run's shape lines: a value that does not fit
    // leaves the one of the earlier line.
    std::int64_t X1_ = 0, Y1_ = 0, X2_ = 0, Y2_ = 0, PX_ = 0, PY_ = 0;
    bool running_ = false;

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
    void Fail() { LastError = 6; }  // an overflow: the target keeps its value
    void Log(DebugCategory c, const std::string& type, const std::string& text);

    void FillBackground();
    void ApplyScriptFont();
    void OutlineRule(bool useBlend);
    QPolygonF ReadVertices(std::string& rest, std::string& first);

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
};

// The message texts of the fatal failures.
extern const char* const kFatalTitle;
extern const char* const kFatalStartText;       // the layers at the start of a fresh form
extern const char* const kFatalBackgroundText;  // the layers of /BACKGROUND

} // namespace mv::forms
