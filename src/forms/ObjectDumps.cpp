// The object dumps (the object list in the debug log, every array in
// "PrintList.txt") and the debug panel's commands. Values typed by the user
// or set by the host are dumped as their length, never as their text.

#include "forms/FormsModel.h"

#include "platform/Platform.h"
#include "shell/Shell.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <unistd.h>

namespace mv::forms {

namespace {

// Used only to centre the panel in ShowDebugPanel; if these differ from the panel's real size, it
// sits off centre.
constexpr int kPanelWidth = 277;
constexpr int kPanelHeight = 166;

std::string N(int v) { return std::to_string(v); }
// A number as the dump's list lines show it: a blank in place of the sign.
std::string Signed(int v) { return v < 0 ? std::to_string(v) : " " + std::to_string(v); }
// Any non-zero value counts as true, so a flag of -1 prints the same as 1.
std::string Bool(int v) { return v != 0 ? "True" : "False"; }
// The size is in bytes, and an empty text gives "(length 0)".
std::string Length(const std::string& text) { return "(length " + std::to_string(text.size()) + ")"; }
// Only 0 and 1 are matched; any other value prints as centred. The style fields in CursorLines
// follow the same pattern, with the last name as the catch-all.
std::string Align(int a)
{
    return a == 0 ? "left-justify" : a == 1 ? "right-justify" : "center-justify";
}
// Returns the three percentages with the closing bracket but no opening one, which
// RecordLines::Colour puts in front. White, 0xFFFFFF, appears in the dump as "(100, 100, 100)".
std::string ColourText(int c)
{
    int r = 0, g = 0, b = 0;
    FormsModel::ConvertToRGBColors(c, r, g, b);
    return N(r) + ", " + N(g) + ", " + N(b) + ")";
}

// The dump's first line: the time at its left, the date at its right.
std::string DumpDateLine(const QDateTime& now)
{
    const QTime t = now.time();
    // Hours 0 and 12 both leave remainder 0 and must show as 12: 00:05 gives "12:05 AM" and 13:05
    // gives "01:05 PM".
    const int hour12 = t.hour() % 12 == 0 ? 12 : t.hour() % 12;
    char when[32];
    std::snprintf(when, sizeof when, "%02d:%02d %s", hour12, t.minute(), t.hour() < 12 ? "AM" : "PM");
    static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const QDate d = now.date();
    // QDate months run from 1 to 12, so adding 11 and taking the remainder maps January to 0 and
    // December to 23 % 12 = 11. An invalid date, whose month is 0, still lands inside the table.
    const std::string date = std::string(kMonths[(d.month() + 11) % 12]) + " " + N(d.day()) + " " +
                             N(d.year());
    std::string line = when;
    // 63 is also the width of the rule that ObjectArraysText puts beneath. An eight-character time
    // and a ten-character date leave 45 blanks between them. The test keeps the unsigned
    // subtraction from wrapping.
    if (line.size() + date.size() < 63)
        line.append(63 - line.size() - date.size(), ' ');
    line += date;
    return line;
}

// One record's lines, each "Kind(i).Field = value", and the blank line that
// ends them.
class RecordLines {
public:
    // Builds the prefix once, such as "Check(2).", and keeps a reference to the caller's vector,
    // which must outlive this object and its copies.
    RecordLines(std::vector<std::string>& out, const std::string& kind, int i)
        : out_(out), prefix_(kind + "(" + N(i) + ").")
    {
    }
    void Text(const std::string& field, const std::string& value) { out_.push_back(prefix_ + field + " = " + value); }
    void Number(const std::string& field, int v) { Text(field, N(v)); }
    void Flag(const std::string& field, int v) { Text(field, Bool(v)); }
    void Colour(const std::string& field, int c) { Text(field, "(" + ColourText(c)); }
    // Items 1 to count of a list, indented, as their lengths.
    void Items(const char* list, const std::vector<std::string>& items, int count)
    {
        // The second test stops at the vector's end when the count runs ahead of it: a count of 5
        // with a vector of 4 gives items 1 to 3, since slot 0 is skipped.
        for (int j = 1; j <= count && j < static_cast<int>(items.size()); ++j)
            out_.push_back("  " + prefix_ + list + "(" + N(j) + ") = " + Length(items[static_cast<size_t>(j)]));
    }
    void End() { out_.push_back(" "); }
    // The same lines with the kind's name in lower case.
    RecordLines Lower() const
    {
        // The copy refers to the same output vector, so its lines join the others in order; only
        // the prefix differs, "radio(2)." beside "Radio(2).".
        RecordLines lower = *this;
        // The cast to unsigned char is needed because std::tolower is undefined for negative char
        // values.
        lower.prefix_[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(lower.prefix_[0])));
        return lower;
    }

private:
    std::vector<std::string>& out_;
    std::string prefix_;
};

// The field groups that several kinds share, in the order the dump gives them.

// A corner's two lines, Xcoord<n> and Ycoord<n>.
void CornerLines(RecordLines& l, char n, int x, int y)
{
    l.Number(std::string("Xcoord") + n, x);
    l.Number(std::string("Ycoord") + n, y);
}

// Works for any record with Name, Xcoord1 and Ycoord1. The name is printed in full, not as a
// length.
template <typename Record>
void NamedCornerLines(RecordLines& l, const Record& r)
{
    l.Text("Name", r.Name);
    CornerLines(l, '1', r.Xcoord1, r.Ycoord1);
}

template <typename Record>
void TextLines(RecordLines& l, const Record& r)
{
    l.Text("Text", Length(r.Text));
    l.Text("textalign", Align(r.textalign));
}

template <typename Record>
void ShadowLines(RecordLines& l, const Record& r)
{
    l.Flag("Shadow", r.Shadow);
    l.Colour("ShadowColor", r.ShadowColor);
    l.Number("Sxoffset", r.Sxoffset);
    l.Number("Syoffset", r.Syoffset);
}

// A button's lines start with its Action, printed in full, where other kinds give a Name.
void ButtonLines(RecordLines& l, const ButtonRecord& r)
{
    l.Text("Action", r.Action);
    CornerLines(l, '1', r.Xcoord1, r.Ycoord1);
    CornerLines(l, '2', r.Xcoord2, r.Ycoord2);
}

void CheckLines(RecordLines& l, const CheckRecord& r)
{
    NamedCornerLines(l, r);
    l.Flag("Value", r.Value);
}

void CursorLines(RecordLines& l, const CursorRecord& r)
{
    NamedCornerLines(l, r);
    l.Number("Length", r.Length);
    l.Number("MaxChars", r.MaxChars);
    TextLines(l, r);
    l.Text("CursorStyle", r.CursorStyle == 0 ? "box" : r.CursorStyle == 1 ? "underline" : "none");
    l.Text("Border", r.Border == 0 ? "no" : "yes");
    l.Colour("BorderColor", r.BorderColor);
    l.Number("BorderWidth", r.BorderWidth);
    l.Text("BorderStyle", r.BorderStyle == 0 ? "line" : r.BorderStyle == 1 ? "embossed" : "recessed");
    l.Colour("FontColor", r.FontColor);
    l.Colour("EntryColor", r.EntryColor);
    l.Number("Status", r.Status);
    l.Colour("FillColor", r.FillColor);
    ShadowLines(l, r);
}

void PickLines(RecordLines& l, const PickRecord& r)
{
    // NamedCornerLines does not fit here, because Type comes between the name and the corner.
    l.Text("Name", r.Name);
    l.Text("Type", r.Type == 0 ? "single-pick list" : "multi-pick list");
    CornerLines(l, '1', r.Xcoord1, r.Ycoord1);
    l.Number("Length", r.Length);
    l.Number("MaxChars", r.MaxChars);
    l.Number("Height", r.Height);
    // The count is printed as stored, while Items may list fewer entries when the vector is
    // shorter.
    l.Number("Count", r.Count);
    l.Items("List", r.List, r.Count);
    l.Number("SelCount", r.SelCount);
    l.Items("SelList", r.SelList, r.SelCount);
    l.Colour("FillColor", r.FillColor);
    l.Colour("FontColor", r.FontColor);
    l.Colour("EntryColor", r.EntryColor);
    ShadowLines(l, r);
}

void RadioLines(RecordLines& l, const RadioRecord& r)
{
    NamedCornerLines(l, r);
    l.Number("Index", r.Index);
    // The value's line names its kind in lower case.
    l.Lower().Flag("Value", r.Value);
}

void ClickMapLines(RecordLines& l, const ClickMapRecord& r)
{
    NamedCornerLines(l, r);
    CornerLines(l, '2', r.Xcoord2, r.Ycoord2);
}

void DisplayFieldLines(RecordLines& l, const DisplayFieldRecord& r)
{
    NamedCornerLines(l, r);
    // Only the x of the second corner is dumped for this kind, so CornerLines, which writes both
    // numbers, cannot be used.
    l.Number("Xcoord2", r.Xcoord2);
    l.Number("Length", r.Length);
    TextLines(l, r);
    l.Colour("FontColor", r.FontColor);
}

// One array's lines under its title: its entries from 1 to count, each
// record's lines named by the kind.
template <typename Record, typename Lines>
void AppendArray(std::vector<std::string>& out, const char* title, const char* kind,
                 const std::vector<Record>& records, int count, Lines lines)
{
    // With no records the title is left out too, so an unused kind adds nothing to the dump.
    if (count < 1) return;
    out.push_back(title);
    // The index is not checked here, so the caller must pass a count below records.size();
    // ObjectArraysText caps it for that.
    for (int i = 1; i <= count; ++i) {
        RecordLines l(out, kind, i);
        lines(l, records[static_cast<size_t>(i)]);
        l.End();
    }
}

} // namespace

// Splits the colour into bytes, red lowest and blue highest, and gives each as a percentage of
// 255. 0x0080FF holds blue 0, green 128 and red 255, which become 0, 50 and 100.
void FormsModel::ConvertToRGBColors(int color, int& red, int& green, int& blue)
{
    const long long c = color;
    const long long b = c / 65536;
    const long long rest = c - b * 65536;
    const long long g = rest / 256;
    const long long r = rest - g * 256;
    // By default nearbyint rounds to the nearest whole number and takes halves to the even one. A
    // colour above 0xFFFFFF leaves more than 255 in blue, which the cap holds at 100.
    auto percent = [](long long v) {
        const double p = std::nearbyint(static_cast<double>(v) * 100.0 / 255.0);
        return static_cast<int>(std::min(p, 100.0));
    };
    red = percent(r);
    green = percent(g);
    blue = percent(b);
}

// Logs the object list with a kind label for each entry, then the tab order with bare names. Both
// counts are capped at kMaxObjects, and a list without entries gets no heading.
void FormsModel::DebugObjectList()
{
    if (!log_)
        return;
    auto status = [this](const std::string& text) { Write("status", text); };
    // Here i is a place in the object list, while k is the record's index within its own kind's
    // array. An empty result still leaves the "ObjectList(i) -> " line in the log.
    auto describe = [this](int i, bool bare) -> std::string {
        const int k = EntryIndex(i);
        const int kind = EntryType(i);
        std::string name;
        // Display fields take their name straight from the record; the other kinds ask EntryName.
        // A failed lookup ends with an empty text either way, so the record lookups below run only
        // once a name was found.
        if (kind == kDisplayField) {
            const DisplayFieldRecord* r = DisplayFieldAt(k);
            if (!r) return {};
            name = r->Name;
        } else if (!EntryName(i, name)) {
            return {};
        }
        // The index is added so that radio buttons with the same name can be told apart, as in
        // Size(1) and Size(2).
        if (kind == kRadio) name += "(" + N(RadioAt(k)->Index) + ")";
        if (bare) return name;
        switch (kind) {
        case kButton: return "Button with action = " + name;
        case kCheck: return "Check Box with name = " + name;
        case kEntryBox:
            return (CursorAt(k)->DisplayLines == 1 ? "Entry Box with name = " : "Multiline Box with name = ") + name;
        case kPickList:
            return (PickAt(k)->Type == 0 ? "Pick List with name = " : "Multi-Pick List with name = ") + name;
        case kRadio: return "Radio Button with name = " + name;
        case kClickMap: return "Click Map with name = " + name;
        default: return "Display Field with name = " + name;
        }
    };
    const int n = std::min(objectCount_, kMaxObjects);
    if (n >= 1) {
        status("Contents of the Object List");
        for (int i = 1; i <= n; ++i)
            status("ObjectList(" + N(i) + ") -> " + describe(i, false));
    }
    const int t = std::min(tabCount_, kMaxObjects);
    if (t >= 1) {
        // The tab array holds places in the object list, so describe is given TabEntry(p) and not
        // p itself.
        status("Contents of the Tab Array");
        for (int p = 1; p <= t; ++p)
            status("TabArray(" + N(p) + ") -> " + describe(TabEntry(p), true));
    }
}

// The object list's lines in the dump: each object's kind, name and corner.
void FormsModel::AppendObjectListText(std::vector<std::string>& out)
{
    out.push_back("  ObjectList:");
    const int n = std::min(objectCount_, kMaxObjects);
    for (int i = 1; i <= n; ++i) {
        const int k = EntryIndex(i);
        std::string label, name, member;
        int x = 0, y = 0;
        // An unknown kind keeps an empty label and still gets its line, so the numbering has no
        // gaps.
        switch (EntryType(i)) {
        case kButton: label = ". Button ...."; break;
        case kCheck: label = ". CheckBox .."; break;
        case kEntryBox: label = ". EntryBox .."; break;
        case kPickList: label = ". PickList .."; break;
        case kRadio:
            label = ". Radio .....";
            if (auto* r = RadioAt(k)) member = "(" + N(r->Index) + ")";
            break;
        case kClickMap: label = ". Map ......."; break;
        case kDisplayField: label = ". DisplayField ......."; break;
        default: break;
        }
        EntryName(i, name);
        EntryCorner(i, x, y);
        // For object 3, a button whose name comes back as OK, at 10, 20, the line is " 3. Button
        // ....OK - (10, 20)".
        out.push_back(Signed(i) + label + name + member + " - (" + N(x) + "," + Signed(y) + ")");
    }
    out.push_back(" ");

}

// The tab order in the dump, five entries to a line.
void FormsModel::AppendTabOrderText(std::vector<std::string>& out) const
{
    const int t = std::min(tabCount_, kMaxObjects);
    if (t >= 1) {
        std::string line = " Tab Order | ";
        for (int p = 1; p <= t; ++p) {
            line += N(TabEntry(p)) + " | ";
            // The p < t test keeps a full last row from starting an empty one: ten entries make
            // two lines, eleven make three.
            if (p % 5 == 0 && p < t) {
                out.push_back(line);
                // Eleven blanks match the width of " Tab Order ", so the first bars line up.
                line = std::string(11, ' ') + "| ";
            }
        }
        out.push_back(line);
        out.push_back(" ");
    }
}

// Builds the whole dump in memory and opens no file itself: heading, object list, tab order, then
// a section for each kind that has records. PrintObjectArrays writes the result out.
std::vector<std::string> FormsModel::ObjectArraysText(const QDateTime& now)
{
    std::vector<std::string> out;
    const std::string rule(63, '=');
    out.push_back(DumpDateLine(now));
    out.push_back(rule);
    out.push_back(std::string(24, ' ') + "Forms Mode Arrays");
    out.push_back(rule);
    out.push_back(" ");
    AppendObjectListText(out);
    AppendTabOrderText(out);

    // Slot 0 of each array is unused, so a vector of size n holds records 1 to n - 1. The cap
    // keeps AppendArray's index inside the vector if the type count runs past it; an empty vector
    // gives at most -1, which prints nothing.
    auto count = [this](int kind, size_t size) {
        return std::min(objTypeCount_[static_cast<size_t>(kind)], static_cast<int>(size) - 1);
    };
    AppendArray(out, "  Button-Object Array", "ButtonObj", buttonObj_, count(kButton, buttonObj_.size()), ButtonLines);
    AppendArray(out, "  Check-Object Array", "Check", check_, count(kCheck, check_.size()), CheckLines);
    AppendArray(out, "  Cursor-Object Array", "Cursor", cursor_, count(kEntryBox, cursor_.size()), CursorLines);
    AppendArray(out, "  Pick-Object Array", "Pick", pick_, count(kPickList, pick_.size()), PickLines);
    AppendArray(out, "  Radio-Object Array", "Radio", radio_, count(kRadio, radio_.size()), RadioLines);
    AppendArray(out, "  Map-Object Array", "ClickMap", clickMap_, count(kClickMap, clickMap_.size()), ClickMapLines);
    AppendArray(out, "  DisplayField-Object Array", "DisplayField", displayField_, count(kDisplayField, displayField_.size()), DisplayFieldLines);
    out.push_back(" ");
    out.push_back(rule);
    return out;
}

void FormsModel::PrintObjectArrays(const QDateTime& now)
{
    // With an empty object list nothing is touched, so a dump from an earlier call stays in place.
    if (objectCount_ < 1 || !log_)
        return;
    const RoutineLines routine(*this, "PrintObjectArrays");
    Shell& shell = log_->shell();
    shell.Files().MakeProgramFolders();
    std::string unused;
    const int number = shell.Files().MakeTempFileName("PRT", unused);
    const std::string path = shell.Files().ProgramPath("temp/PrintList.txt");
    bool written = false;
    // A number of 0 skips the writing, but the cleanup of the temporary name below still runs.
    if (number != 0) {
        // The old dump is removed first so that the mode given below applies to a newly created
        // file; one already there would keep the permissions it has.
        if (shell.Files().FileOpenError(path) == 0)
            ::unlink(path.c_str());
        // Owner-only, as the debug log.
        if (shell.Files().OpenFileNumber(number, path, FileMode::OutputNew, 0600) == 0) {
            for (const std::string& line : ObjectArraysText(now))
                shell.Files().MVFileWrite(line, number);
            shell.Files().CloseFileNumber(number);
            written = true;
        }
    }
    // Only the number was wanted: the empty file of its name goes, and the
    // number with it.
    if (!unused.empty())
        ::unlink(unused.c_str());
    // The file is closed by this point, and it is not shown when opening it for output failed.
    if (written)
        log_->platform().Desktop().OpenFile(path);
}

// ---- The debug panel --------------------------------------------------------------

void FormsModel::ShowDebugPanel(const std::string& title)
{
    FormsWindowPort& w = *window_;
    // A window 800 wide puts the panel at (800 - 277) / 2 = 261. A window narrower than the panel
    // gives a negative left, passed on as it is.
    const int left = (w.PlexaInnerWidth() - kPanelWidth) / 2;
    const int top = (w.PlexaInnerHeight() - kPanelHeight) / 2;
    // This flag and the debug tab order go together; DebugCmd_Click reverses both when it hides
    // the panel.
    debugPanelShown_ = true;
    SetDebugTabOrder();
    w.ShowDebugPanel(title, left, top);
}

namespace {

// The debug menu's six options checked as the log's settings are.
void CheckDebugOptions(FormsWindowPort& w, const FormsDebugLog& d)
{
    // DebugCmd_Click reads the same six numbers back, and MenuStartDebug uses 3 and 5 directly, so
    // a change to the numbering must be made in all three places.
    w.SetDebugOptionChecked(0, d.DebugRoutines());
    w.SetDebugOptionChecked(1, d.DebugBitmaps());
    w.SetDebugOptionChecked(2, d.DebugKeyboard());
    w.SetDebugOptionChecked(3, d.DebugToWindow());
    w.SetDebugOptionChecked(4, d.DebugToFile());
    w.SetDebugOptionChecked(5, d.DebugErrors());
}

} // namespace

// Prepares a debug session and shows the panel; it does not activate the log, which is left to
// DebugCmd_Click. While debugging is on it hands over to MenuModifyDebug, which hands back only on
// the opposite test, so the two cannot call each other endlessly.
void FormsModel::MenuStartDebug()
{
    if (!log_)
        return;
    FormsDebugLog& d = *log_;
    if (d.DebugActive()) {
        MenuModifyDebug();
        return;
    }
    const RoutineLines routine(*this, "MenuStartDebug");
    // The log is closed before its file is unlinked, and the open flag is then cleared to match.
    d.CloseFile();
    ::unlink(d.LogPath().c_str());
    d.SetDebugFileOpen(false);
    FormsWindowPort& w = *window_;
    CheckDebugOptions(w, d);
    // At least one kind of message must be on, with errors as the default. The check mark is set
    // as well as the setting, because CheckDebugOptions has already run.
    if (!d.DebugErrors() && !d.DebugRoutines() && !d.DebugBitmaps() && !d.DebugKeyboard()) {
        d.SetDebugErrors(true);
        w.SetDebugOptionChecked(5, true);
    }
    // An output is needed too: with neither window nor file chosen, the window is used.
    if (!d.DebugToWindow() && !d.DebugToFile()) {
        d.SetDebugToWindow(true);
        w.SetDebugOptionChecked(3, true);
    }
    ShowDebugPanel("Initialize Debug");
}

// Shows the panel with the settings as they stand; unlike MenuStartDebug it leaves the log file
// alone and fills in no defaults.
void FormsModel::MenuModifyDebug()
{
    if (!log_)
        return;
    if (!log_->DebugActive()) {
        MenuStartDebug();
        return;
    }
    const RoutineLines routine(*this, "MenuModifyDebug");
    FormsDebugLog& d = *log_;
    FormsWindowPort& w = *window_;
    CheckDebugOptions(w, d);
    ShowDebugPanel("Modify Debug");
}

void FormsModel::MenuStopDebug()
{
    if (!log_)
        return;
    FormsDebugLog& d = *log_;
    // Written while the log is still active, because the next step switches it off.
    if (Routines())
        Write("enter", "MenuStopDebug");
    d.SetDebugActive(false);
    // The file is closed before the desktop is asked to open it. With no file open, switching the
    // log off is all there is to do.
    if (d.DebugFileOpen()) {
        d.SetDebugFileOpen(false);
        d.CloseFile();
        d.platform().Desktop().OpenFile(d.LogPath());
    }
}

// Once a log exists, any Index hides the panel and gives the form its tab order back, but only 1
// copies the check marks into the log's settings.
void FormsModel::DebugCmd_Click(int Index)
{
    if (!log_)
        return;
    FormsDebugLog& d = *log_;
    const RoutineLines routine(*this, "DebugCmd_Click");
    FormsWindowPort& w = *window_;
    w.HideDebugPanel();
    debugPanelShown_ = false;
    SetFormTabOrder();
    if (Index == 1) {
        d.SetDebugErrors(w.DebugOptionChecked(5));
        d.SetDebugRoutines(w.DebugOptionChecked(0));
        d.SetDebugBitmaps(w.DebugOptionChecked(1));
        d.SetDebugKeyboard(w.DebugOptionChecked(2));
        // The user can clear every box, so the default from MenuStartDebug is applied again. The
        // panel is already hidden, so only the setting changes and not the check mark.
        if (!d.DebugErrors() && !d.DebugRoutines() && !d.DebugBitmaps() && !d.DebugKeyboard())
            d.SetDebugErrors(true);
        d.SetDebugToWindow(w.DebugOptionChecked(3));
        // Read before the setter below overwrites it, so the branches can tell a changed box from
        // one left as it was.
        const bool wasToFile = d.DebugToFile();
        d.SetDebugToFile(w.DebugOptionChecked(4));
        if (!d.DebugToWindow() && !d.DebugToFile())
            d.SetDebugToWindow(true);
        if (!wasToFile && d.DebugToFile()) {
            d.RestartFile();
        } else if (wasToFile && !d.DebugToFile() && d.DebugFileOpen()) {
            d.SetDebugFileOpen(false);
            d.CloseFile();
            d.platform().Desktop().OpenFile(d.LogPath());
        }
    }
    d.SetDebugActive(d.DebugToWindow() || d.DebugFileOpen());
}

} // namespace mv::forms
