#include "forms/FormScript.h"

#include "forms/FormBuilder.h"
#include "forms/FormsModel.h"
#include "forms/ScriptText.h"
#include "forms/SizeTable.h"

#include <algorithm>
#include <chrono>
#include <cstring>

namespace mv::forms {

const char* const kFatalTitle = "Fatal Forms Mode Error";
const char* const kFatalStartText =
    "Forms mode cannot run because its bitmaps\r"
    "could not be created. Please exit Morvex\r"
    "and try to run it again.\r"
    "___________________________________\r"
    "\r"
    "If the problem persists, your PC may not\r"
    "have enough resources.\r\r";
const char* const kFatalBackgroundText =
    "Forms mode cannot be run because its \r"
    "bitmaps could not be created. \r"
    "Please exit Morvex and try to run it again.";

// ---- Script lines -------------------------------------------------------------

bool FileScriptLines::Open()
{
    Close();
    sawCr_ = sawLoneLf_ = false;
    f_ = std::fopen(path_.c_str(), "rb");
    return f_ != nullptr;
}

void FileScriptLines::Close()
{
    if (f_) std::fclose(f_);
    f_ = nullptr;
}

bool FileScriptLines::ReadLine(std::string& line)
{
    line.clear();
    if (!f_) return false;
    int c = std::fgetc(f_);
    if (c == EOF) return false;
    while (c != EOF && c != '\r') {
        if (c == '\n') sawLoneLf_ = true;
        if (line.size() < kMaxScriptLine) line.push_back(static_cast<char>(c));
        c = std::fgetc(f_);
    }
    if (c == '\r') {
        sawCr_ = true;
        const int next = std::fgetc(f_);
        if (next != '\n' && next != EOF) std::ungetc(next, f_);
    }
    return true;
}

bool TextScriptLines::ReadLine(std::string& line)
{
    if (pos_ >= text_.size()) return false;
    const auto cr = text_.find('\r', pos_);
    if (cr == std::string::npos) {
        line = text_.substr(pos_);
        pos_ = text_.size();
        if (line.find('\n') != std::string::npos) sawLoneLf_ = true;
        return true;
    }
    line = text_.substr(pos_, cr - pos_);
    sawCr_ = true;
    if (line.find('\n') != std::string::npos) sawLoneLf_ = true;
    pos_ = cr + 1;
    if (pos_ < text_.size() && text_[pos_] == '\n') ++pos_;
    return true;
}

// ---- Frame ------------------------------------------------------------------------

FormScript::FormScript()
{
    SetSizeStep(2);
}

FormScript::~FormScript() = default;

double FormScript::Now() const
{
    if (Clock) return Clock();
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

bool FormScript::OverTime() const
{
    return running_ && Now() - started_ - waited_ > RunTimeLimit;
}

void FormScript::Log(DebugCategory c, const std::string& type, const std::string& text)
{
    if (Debug) Debug(c, type, text);
}

void FormScript::SetSizeStep(int sizeIndex)
{
    const SizeTableRow& row = SizeRow(sizeIndex);
    if (row.CharHeight == 0) return;
    SizeIndex = sizeIndex;
    layers.SizeIndex = sizeIndex;
    const CellMetrics m = MetricsOf(row);
    ScaleFactor = row.ScaleFactor;
    CharWidth = m.CharWidth;
    CharHeight = m.CharHeight;
}

namespace {

// Raises a scaled layer side to the visible area and rounds the part beyond
// it up to whole cells.
std::int64_t FitToCells(std::int64_t side, std::int64_t display, std::int64_t cell)
{
    if (side <= display) return display;
    if (cell > 0) {
        const std::int64_t r = (side - display) % cell;
        if (r != 0) side += cell - r;
    }
    return side;
}

} // namespace

void FormScript::SizeLayerSize()
{
    const auto h = ScaledOf(DesignHeight, ScaleFactor);
    const auto w = ScaledOf(DesignWidth, ScaleFactor);
    if (!h || !w) return;
    layers.BackgroundHeight = static_cast<std::int32_t>(
        std::min<std::int64_t>(FitToCells(*h, DisplayHeight, CharHeight), INT32_MAX));
    layers.BackgroundWidth = static_cast<std::int32_t>(
        std::min<std::int64_t>(FitToCells(*w, DisplayWidth, CharWidth), INT32_MAX));
}

bool FormScript::BitmapsFatal(const char* text)
{
    const bool gone = Fatal ? Waiting([&] { return Fatal(kFatalTitle, text); }) : true;
    if (gone) Halted = true;
    return gone;
}

void FormScript::FillBackground()
{
    DrawingLayer& bg = layers.background;
    if (!bg.Exists()) return;
    bg.hasBrush = true;
    bg.brushColour = state.FillColor;
    bg.hasPen = true;
    bg.penStyle = PenSolid;
    bg.penWidth = 1;
    bg.penColour = state.FillColor;
    DrawRectangle(bg.image, 0, 0, layers.BackgroundWidth, layers.BackgroundHeight, state.FillColor,
                  PenSolid, 1, state.FillColor);
}

int FormScript::InterpretScript(ScriptLines& lines)
{
    if (running_) return 0;
    struct Guard {
        bool& flag;
        explicit Guard(bool& f) : flag(f) { flag = true; }
        ~Guard() { flag = false; }
    } guard(running_);
    Log(DebugCategory::Routines, "enter", "InterpretScript");
    LastError = 0;
    Halted = false;
    Replaced = false;
    CutShort = false;
    ShadowX = ShadowY = 0;
    TextAlignment = 0;
    X1_ = Y1_ = X2_ = Y2_ = PX_ = PY_ = 0;
    if (lines.Open()) {
        ResourceList.clear();
        ++RunsStarted;
        if (NewFormLoaded) {
            state.SetDefaults();
            Options = ObjectOptions{};
            if (!layers.background.Exists()) {
                if (!layers.CreatePXBitmaps()) BitmapsFatal(kFatalStartText);
                if (!Halted) layers.SetResources("all");
            }
            if (!Halted) FillBackground();
        } else {
            layers.SetResources("background");
        }
        if (Model) {
            Model->TabCount = 0;
            Model->TabArray.fill(0);
            builder_ = std::make_unique<FormBuilder>(*Model);
        }
        waited_ = 0;
        started_ = Now();
        double eventsLetRun = started_;
        // The objects this run builds on; a step that let events run (the
        // run's own, a download's, a message's) may have emptied them.
        const std::uint64_t generation = Model ? Model->Generation() : 0;
        const auto formReplaced = [&] { return Model && Model->Generation() != generation; };
        long lineNumber = 0;
        std::string line;
        while (!Halted && lines.ReadLine(line)) {
            ++lineNumber;
            RunLine(line);
            if (BetweenLines && !Halted && Now() - eventsLetRun >= LineEventsInterval) {
                Waiting([&] { BetweenLines(); });
                eventsLetRun = Now();
            }
            if (!Halted && formReplaced()) {
                // Another form began, or this one is being rebuilt: the
                // rest of this run would build into objects that are not
                // its own.
                Replaced = true;
                Log(DebugCategory::Routines, "status",
                    "InterpretScript stopped at line " + std::to_string(lineNumber) + ": the form was replaced");
                break;
            }
            if (!Halted && OverTime()) {
                // The rest of the script is left unread.
                CutShort = true;
                Log(DebugCategory::Routines, "status",
                    "InterpretScript stopped at line " + std::to_string(lineNumber) + " after " +
                        std::to_string(static_cast<long>(RunTimeLimit)) + " seconds");
                if (Beep) Beep();
                break;
            }
        }
        lines.Close();
        if (lines.SawLoneLf() && !lines.SawCr())
            Log(DebugCategory::Routines, "status",
                "InterpretScript: the script's lines end in LF alone; lines end at CR, so the script was read as one "
                "line");
        if (!Halted && !Replaced) EndOfRun();
        builder_.reset();
    }
    NewFormLoaded = false;
    RebuildForm = false;
    Log(DebugCategory::Routines, "exit", "InterpretScript");
    return LastError;
}

void FormScript::RunLine(const std::string& raw)
{
    const std::string line = TrimBlanks(raw);
    if (line.empty() || line[0] != '/') return;
    std::string rest = line;
    const std::string word = UpperAscii(NextToken(rest));
    auto upperParams = [&] { return StripEnclosing(UpperAscii(rest)); };
    if (word == "/BACKGROUND") CmdBackground(upperParams());
    else if (word == "/BOX") CmdBox(upperParams());
    else if (word == "/POLYGON") CmdPolygon(upperParams());
    else if (word == "/POLYLINE") CmdPolyline(upperParams());
    else if (word == "/OVAL") CmdOval(upperParams());
    else if (word == "/LINE") CmdLine(upperParams());
    else if (word == "/FONT") CmdFont(upperParams());
    else if (word == "/TEXT") CmdText(StripEnclosing(rest));
    else if (word == "/IMAGE") CmdImage(upperParams());
    else if (word == "/PURGE") CmdPurge(StripEnclosing(rest));
    else if (word == "/GRID") CmdGrid();
    else if (word == "/BUTTON" || word == "/CHECK" || word == "/ENTRYBOX" || word == "/PICKLIST" ||
             word == "/MULTIPICK" || word == "/RADIO" || word == "/MAP" || word == "/DISPLAYFIELD")
        CmdObject(word, StripEnclosing(rest));
    else if (word == "/CAPTION") {
        Caption = StripEnclosing(rest);
        if (SetCaption) SetCaption(Caption);
    } else if (word == "/TABORDER") {
        // A long list ends at the run's time limit like a long gradient.
        if (builder_) builder_->AppendTabEntries(StripEnclosing(rest), [this] { return OverTime(); });
    } else if (word == "/RESOURCES") CmdResources(StripEnclosing(rest));
    else if (word == "/RESOURCESERVER") CmdResourceServer(StripEnclosing(rest));
    else if (word.size() >= 3 && word.size() <= 4 && word[1] == 'F') {
        int n = 0;
        bool digits = true;
        for (std::size_t k = 2; k < word.size(); ++k) {
            if (word[k] < '0' || word[k] > '9') digits = false;
            else n = n * 10 + (word[k] - '0');
        }
        if (digits && word[2] != '0') CmdFunctionKey(n, StripEnclosing(rest));
    }
    // /NEWTABORDER and unknown words do nothing.
}

// ---- Options ----------------------------------------------------------------------

bool FormScript::ReadColour(std::string& rest, Colour& out)
{
    std::int32_t rgb[3];
    bool ok = true;
    for (auto& v : rgb) {
        const auto w = WholeOf(NumberOf(NextToken(rest)));
        if (w) v = *w;
        else ok = false;
    }
    if (!ok) {
        Fail();
        return false;
    }
    out = ConvertToHEXColor(rgb[0], rgb[1], rgb[2]);
    return true;
}

bool FormScript::ScaledToken(std::string& rest, std::int32_t& out)
{
    const auto v = ScaledOf(NumberOf(NextToken(rest)), ScaleFactor);
    if (!v) {
        Fail();
        return false;
    }
    out = *v;
    return true;
}

bool FormScript::ScaledToken(std::string& rest, std::int64_t& out)
{
    std::int32_t v = 0;
    if (!ScaledToken(rest, v)) return false;
    out = v;
    return true;
}

void FormScript::ReadOptions(std::string& rest, unsigned accepts)
{
    ReadOptions(rest, accepts, OptionTargets{});
}

void FormScript::ReadOptions(std::string& rest, unsigned accepts, const OptionTargets& t)
{
    bool firstRound = true;
    do {
        const std::string word = firstRound && t.first ? *t.first : NextToken(rest);
        firstRound = false;
        if (word == "FILL" && (accepts & OptFill)) {
            ReadColour(rest, state.FillColor);
        } else if (word == "BLEND" && (accepts & OptBlend)) {
            ReadColour(rest, state.BlendColor);
            state.BlendOn = true;
        } else if (word == "NOBLEND" && (accepts & OptNoBlend)) {
            state.BlendOn = false;
        } else if (word == "PENWIDTH" && (accepts & OptPenWidth)) {
            std::int32_t w = 0;
            if (ScaledToken(rest, w)) {
                if (!t.lineRule) {
                    state.PenWidth = w;
                } else if (w == 0) {
                    state.PenWidth = 1;
                    state.PenStyle = PenNull;
                } else {
                    state.PenWidth = w;
                    state.PenStyle = PenSolid;
                }
            }
        } else if (word == "PENCOLOR" && (accepts & OptPenColor)) {
            ReadColour(rest, state.PenColor);
        } else if (word == "HEIGHT" && (accepts & OptHeight) && t.designHeight) {
            if (const auto v = WholeOf(NumberOf(NextToken(rest)))) *t.designHeight = *v;
            else Fail();
        } else if (word == "WIDTH" && (accepts & OptWidth) && t.designWidth) {
            if (const auto v = WholeOf(NumberOf(NextToken(rest)))) *t.designWidth = *v;
            else Fail();
        }
    } while (!rest.empty());
}

} // namespace mv::forms
