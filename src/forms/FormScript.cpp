/*
 * Turns a form script into drawing and object commands. InterpretScript pulls lines from a
 * ScriptLines source, and RunLine picks the command by its first word and hands it the remaining
 * text. Sizes come from SetSizeStep, which must run before SizeLayerSize or any scaled option for
 * a new step to count. The run's flags decide how it ends: halted or replaced runs skip EndOfRun,
 * while a run cut short by its time limit still gets it. A number that does not fit sets the last
 * error and leaves the old value in place.
 */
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
    // Closing first lets the same object be opened again from the start without losing the earlier
    // handle. The line-end flags then describe this reading alone.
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

// Returns false only when nothing is left before the first byte, so an empty line still counts as
// a line and a final CR adds none. Bytes past the length limit are read and dropped up to the CR,
// which keeps the next call at the start of a line.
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
        // One byte is looked at after the CR: an LF belongs to this line end, anything else goes
        // back as the first byte of the next line.
        const int next = std::fgetc(f_);
        if (next != '\n' && next != EOF) std::ungetc(next, f_);
    }
    return true;
}

bool TextScriptLines::ReadLine(std::string& line)
{
    // The position only moves forward and Open does not reset it, so one object serves a single
    // pass. For "A\r\nB" the calls give "A", then "B" through the branch without a CR, then false.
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
    // Every time in a run is taken here, since started_ and waited_ can only be compared when they
    // come from the same clock.
    if (hooks_.Clock) return hooks_.Clock();
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

bool FormScript::OverTime() const
{
    // With a start at 100, 3 seconds waited and a limit of 10, the time 114 gives 11 and the run
    // is over its limit. Outside a run this is false, so a line run by itself is not cut.
    return running_ && Now() - started_ - waited_ > runTimeLimit_;
}

void FormScript::Log(DebugCategory c, const std::string& type, const std::string& text)
{
    if (hooks_.Debug) hooks_.Debug(c, type, text);
}

void FormScript::SetSizeStep(int sizeIndex)
{
    const SizeTableRow& row = SizeRow(sizeIndex);
    // A row without a character height is refused before anything is stored, so index, scale and
    // cell size stay a matching set.
    if (row.CharHeight == 0) return;
    sizeIndex_ = sizeIndex;
    layers_.SizeIndex = sizeIndex;
    const CellMetrics m = MetricsOf(row);
    scaleFactor_ = row.ScaleFactor;
    charWidth_ = m.CharWidth;
    charHeight_ = m.CharHeight;
}

namespace {

// Raises a scaled layer side to the visible area and rounds the part beyond
// it up to whole cells.
std::int64_t FitToCells(std::int64_t side, std::int64_t display, std::int64_t cell)
{
    // With a side of 805, a display of 800 and a cell of 8, the 5 pixels beyond the display grow
    // to 8 and the side becomes 808. The test for a positive cell keeps the remainder from
    // dividing by zero.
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
    const auto h = ScaledOf(designHeight_, scaleFactor_);
    const auto w = ScaledOf(designWidth_, scaleFactor_);
    // Both sides are scaled before either is stored, so an overflow in one leaves the layer size
    // unchanged in both.
    if (!h || !w) return;
    // Rounding up to a cell can pass the 32-bit range, hence the 64-bit sum and the cap.
    layers_.BackgroundHeight = static_cast<std::int32_t>(
        std::min<std::int64_t>(FitToCells(*h, displayHeight_, charHeight_), INT32_MAX));
    layers_.BackgroundWidth = static_cast<std::int32_t>(
        std::min<std::int64_t>(FitToCells(*w, displayWidth_, charWidth_), INT32_MAX));
}

bool FormScript::BitmapsFatal(const char* text)
{
    // The time the user takes to answer is booked as waiting. When the window survives the
    // message, the run is not halted and the caller goes on.
    const bool gone = hooks_.Fatal ? Waiting([&] { return hooks_.Fatal(kFatalTitle, text); }) : true;
    if (gone) halted_ = true;
    return gone;
}

void FormScript::FillBackground()
{
    DrawingLayer& bg = layers_.background;
    if (!bg.Exists()) return;
    SelectSolid(bg, state_.FillColor);
    DrawRectangle(bg.image, 0, 0, layers_.BackgroundWidth, layers_.BackgroundHeight, state_.FillColor,
                  PenSolid, 1, state_.FillColor);
}

int FormScript::InterpretScript(ScriptLines& lines)
{
    if (running_) return 0;
    // The flag is set before the script is opened, because opening may let events run: a second
    // run is then refused and Halt already takes effect. The destructor clears it on every way
    // out.
    struct Guard {
        bool& flag;
        explicit Guard(bool& f) : flag(f) { flag = true; }
        ~Guard() { flag = false; }
    } guard(running_);
    Log(DebugCategory::Routines, "enter", "InterpretScript");
    // These are reset even if the script cannot be opened, so the results of an earlier run do not
    // show through. The resource list is cleared only after a successful open.
    lastError_ = 0;
    halted_ = false;
    replaced_ = false;
    cutShort_ = false;
    shadowX_ = shadowY_ = 0;
    textAlignment_ = 0;
    X1_ = Y1_ = X2_ = Y2_ = PX_ = PY_ = 0;
    if (lines.Open()) {
        resourceList_.clear();
        ++runsStarted_;
        // A new form starts from default drawing attributes and object options; any other run
        // keeps those in force. Existing layers are reused and only painted over.
        if (newFormLoaded_) {
            state_.SetDefaults();
            options_ = ObjectOptions{};
            if (!layers_.background.Exists()) {
                if (!layers_.CreatePXBitmaps()) BitmapsFatal(kFatalStartText);
                if (!halted_) layers_.SetResources("all");
            }
            if (!halted_) FillBackground();
        } else {
            layers_.SetResources("background");
        }
        if (model_) {
            model_->SetTabCount(0);
            model_->TabArray().fill(0);
            builder_ = std::make_unique<FormBuilder>(*model_);
        }
        // Started here, the clock leaves out the layer setup. A fatal message above has already
        // added to waited_, so that is zeroed together with the new start.
        waited_ = 0;
        started_ = Now();
        double eventsLetRun = started_;
        // The objects this run builds on; a step that let events run (the
        // run's own, a download's, a message's) may have emptied them.
        const std::uint64_t generation = model_ ? model_->Generation() : 0;
        const auto formReplaced = [&] { return model_ && model_->Generation() != generation; };
        long lineNumber = 0;
        std::string line;
        while (!halted_ && lines.ReadLine(line)) {
            ++lineNumber;
            RunLine(line);
            if (hooks_.BetweenLines && !halted_ && Now() - eventsLetRun >= LineEventsInterval) {
                Waiting([&] { hooks_.BetweenLines(); });
                // Read again after the events, so that their own duration does not count towards
                // the next interval.
                eventsLetRun = Now();
            }
            // Tested after both the line and the events, as either can empty the objects. It comes
            // before the time test, so a replaced run is not also marked as cut short.
            if (!halted_ && formReplaced()) {
                // Another form began, or this one is being rebuilt: the
                // rest of this run would build into objects that are not
                // its own.
                replaced_ = true;
                Log(DebugCategory::Routines, "status",
                    "InterpretScript stopped at line " + std::to_string(lineNumber) + ": the form was replaced");
                break;
            }
            if (!halted_ && OverTime()) {
                // The rest of the script is left unread.
                cutShort_ = true;
                Log(DebugCategory::Routines, "status",
                    "InterpretScript stopped at line " + std::to_string(lineNumber) + " after " +
                        std::to_string(static_cast<long>(runTimeLimit_)) + " seconds");
                if (hooks_.Beep) hooks_.Beep();
                break;
            }
        }
        lines.Close();
        if (lines.SawLoneLf() && !lines.SawCr())
            Log(DebugCategory::Routines, "status",
                "InterpretScript: the script's lines end in LF alone; lines end at CR, so the script was read as one "
                "line");
        // Only a run that still owns its window and its objects is finished off. The builder is
        // dropped in every case, as it belongs to this run.
        if (!halted_ && !replaced_) EndOfRun();
        builder_.reset();
    }
    // The requests are cleared even when the script could not be opened, so they never carry over
    // to a later run.
    newFormLoaded_ = false;
    rebuildForm_ = false;
    Log(DebugCategory::Routines, "exit", "InterpretScript");
    return lastError_;
}

void FormScript::RunLine(const std::string& raw)
{
    const std::string line = TrimBlanks(raw);
    // Blanks before the slash are allowed; a line that starts with anything else is passed over as
    // text without a command.
    if (line.empty() || line[0] != '/') return;
    std::string rest = line;
    const std::string word = UpperAscii(NextToken(rest));
    // Called only in the branch that matches. Commands whose text must keep its case, such as
    // /TEXT, /CAPTION and the object lines, strip rest directly instead.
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
        caption_ = StripEnclosing(rest);
        if (hooks_.SetCaption) hooks_.SetCaption(caption_);
    } else if (word == "/TABORDER") {
        // A long list ends at the run's time limit like a long gradient.
        if (builder_) builder_->AppendTabEntries(StripEnclosing(rest), [this] { return OverTime(); });
    } else if (word == "/RESOURCES") CmdResources(StripEnclosing(rest));
    else if (word == "/RESOURCESERVER") CmdResourceServer(StripEnclosing(rest));
    else if (word.size() >= 3 && word.size() <= 4 && word[1] == 'F') {
        // "/F12" gives 1 and then 12. "/F05" is refused for its leading zero and "/FX" for its
        // letter. The length test allows two digits at most, so n cannot overflow.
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
    // All three tokens are taken even after a bad one, so the next option word is still found in
    // its place. The colour changes only when all three are good.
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
    const auto v = ScaledOf(NumberOf(NextToken(rest)), scaleFactor_);
    if (!v) {
        Fail();
        return false;
    }
    out = *v;
    return true;
}

bool FormScript::ScaledToken(std::string& rest, std::int64_t& out)
{
    // Read through the 32-bit form, so a 64-bit coordinate is held to the same range, and out is
    // untouched on failure.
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
        // The first word may come from a vertex list that has already taken it from rest. The loop
        // therefore runs once even when rest is empty, or that last word would be lost.
        const std::string word = firstRound && t.first ? *t.first : NextToken(rest);
        firstRound = false;
        // A word this command does not accept is skipped alone; its numbers then come up as words
        // themselves, match nothing and are skipped too.
        if (word == "FILL" && (accepts & OptFill)) {
            ReadColour(rest, state_.FillColor);
        } else if (word == "BLEND" && (accepts & OptBlend)) {
            ReadColour(rest, state_.BlendColor);
            // Blending goes on even if the colour was refused; the earlier blend colour is then
            // used.
            state_.BlendOn = true;
        } else if (word == "NOBLEND" && (accepts & OptNoBlend)) {
            state_.BlendOn = false;
        } else if (word == "PENWIDTH" && (accepts & OptPenWidth)) {
            std::int32_t w = 0;
            if (ScaledToken(rest, w)) {
                if (!t.lineRule) {
                    state_.PenWidth = w;
                } else if (w == 0) {
                    // For a line, width 0 means no visible line: the pen becomes null and its
                    // width is kept at 1. A later nonzero width makes the pen solid again. The
                    // test is on the scaled width.
                    state_.PenWidth = 1;
                    state_.PenStyle = PenNull;
                } else {
                    state_.PenWidth = w;
                    state_.PenStyle = PenSolid;
                }
            }
        } else if (word == "PENCOLOR" && (accepts & OptPenColor)) {
            ReadColour(rest, state_.PenColor);
        } else if (word == "HEIGHT" && (accepts & OptHeight) && t.designHeight) {
            // Design sizes are stored in script units, unscaled, because SizeLayerSize applies the
            // scale later. Without a target the word is skipped like an unknown one.
            if (const auto v = WholeOf(NumberOf(NextToken(rest)))) *t.designHeight = *v;
            else Fail();
        } else if (word == "WIDTH" && (accepts & OptWidth) && t.designWidth) {
            if (const auto v = WholeOf(NumberOf(NextToken(rest)))) *t.designWidth = *v;
            else Fail();
        }
    } while (!rest.empty());
}

} // namespace mv::forms
