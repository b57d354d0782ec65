// The object dumps (the object list in the debug log, every array in
// "PrintList.txt") and the debug panel's commands. Values typed by the user
// or set by the host are dumped as their length, never as their text.

#include "forms/FormsModel.h"

#include "platform/Platform.h"
#include "shell/Shell.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <unistd.h>

namespace mv::forms {

namespace {

constexpr int kPanelWidth = 277;
constexpr int kPanelHeight = 166;

std::string N(int v) { return std::to_string(v); }
// A number as the dump's list lines show it: a blank in place of the sign.
std::string Signed(int v) { return v < 0 ? std::to_string(v) : " " + std::to_string(v); }
std::string Bool(int v) { return v != 0 ? "True" : "False"; }
std::string Length(const std::string& text) { return "(length " + std::to_string(text.size()) + ")"; }
std::string Align(int a)
{
    return a == 0 ? "left-justify" : a == 1 ? "right-justify" : "center-justify";
}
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
    const int hour12 = t.hour() % 12 == 0 ? 12 : t.hour() % 12;
    char when[32];
    std::snprintf(when, sizeof when, "%02d:%02d %s", hour12, t.minute(), t.hour() < 12 ? "AM" : "PM");
    static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const QDate d = now.date();
    const std::string date = std::string(kMonths[(d.month() + 11) % 12]) + " " + N(d.day()) + " " +
                             N(d.year());
    std::string line = when;
    if (line.size() + date.size() < 63)
        line.append(63 - line.size() - date.size(), ' ');
    line += date;
    return line;
}

void ButtonLines(std::vector<std::string>& out, int i, const ButtonRecord& r)
{
    const std::string p = "ButtonObj(" + N(i);
    out.push_back(p + ").Action = " + r.Action);
    out.push_back(p + ").Xcoord1 = " + N(r.Xcoord1));
    out.push_back(p + ").Ycoord1 = " + N(r.Ycoord1));
    out.push_back(p + ").Xcoord2 = " + N(r.Xcoord2));
    out.push_back(p + ").Ycoord2 = " + N(r.Ycoord2));
    out.push_back(" ");
}

void CheckLines(std::vector<std::string>& out, int i, const CheckRecord& r)
{
    const std::string p = "Check(" + N(i);
    out.push_back(p + ").Name = " + r.Name);
    out.push_back(p + ").Xcoord1 = " + N(r.Xcoord1));
    out.push_back(p + ").Ycoord1 = " + N(r.Ycoord1));
    out.push_back(p + ").Value = " + Bool(r.Value));
    out.push_back(" ");
}

void CursorLines(std::vector<std::string>& out, int i, const CursorRecord& r)
{
    const std::string p = "Cursor(" + N(i);
    out.push_back(p + ").Name = " + r.Name);
    out.push_back(p + ").Xcoord1 = " + N(r.Xcoord1));
    out.push_back(p + ").Ycoord1 = " + N(r.Ycoord1));
    out.push_back(p + ").Length = " + N(r.Length));
    out.push_back(p + ").MaxChars = " + N(r.MaxChars));
    out.push_back(p + ").Text = " + Length(r.Text));
    out.push_back(p + ").textalign = " + Align(r.textalign));
    out.push_back(p + ").CursorStyle = " +
                  (r.CursorStyle == 0 ? "box" : r.CursorStyle == 1 ? "underline" : "none"));
    out.push_back(p + ").Border = " + (r.Border == 0 ? "no" : "yes"));
    out.push_back(p + ").BorderColor = (" + ColourText(r.BorderColor));
    out.push_back(p + ").BorderWidth = " + N(r.BorderWidth));
    out.push_back(p + ").BorderStyle = " +
                  (r.BorderStyle == 0 ? "line" : r.BorderStyle == 1 ? "embossed" : "recessed"));
    out.push_back(p + ").FontColor = (" + ColourText(r.FontColor));
    out.push_back(p + ").EntryColor = (" + ColourText(r.EntryColor));
    out.push_back(p + ").Status = " + N(r.Status));
    out.push_back(p + ").FillColor = (" + ColourText(r.FillColor));
    out.push_back(p + ").Shadow = " + Bool(r.Shadow));
    out.push_back(p + ").ShadowColor = (" + ColourText(r.ShadowColor));
    out.push_back(p + ").Sxoffset = " + N(r.Sxoffset));
    out.push_back(p + ").Syoffset = " + N(r.Syoffset));
    out.push_back(" ");
}

void PickLines(std::vector<std::string>& out, int i, const PickRecord& r)
{
    const std::string p = "Pick(" + N(i);
    out.push_back(p + ").Name = " + r.Name);
    out.push_back(p + ").Type = " + (r.Type == 0 ? "single-pick list" : "multi-pick list"));
    out.push_back(p + ").Xcoord1 = " + N(r.Xcoord1));
    out.push_back(p + ").Ycoord1 = " + N(r.Ycoord1));
    out.push_back(p + ").Length = " + N(r.Length));
    out.push_back(p + ").MaxChars = " + N(r.MaxChars));
    out.push_back(p + ").Height = " + N(r.Height));
    out.push_back(p + ").Count = " + N(r.Count));
    for (int j = 1; j <= r.Count && j < static_cast<int>(r.List.size()); ++j)
        out.push_back("  " + p + ").List(" + N(j) + ") = " + Length(r.List[static_cast<size_t>(j)]));
    out.push_back(p + ").SelCount = " + N(r.SelCount));
    for (int j = 1; j <= r.SelCount && j < static_cast<int>(r.SelList.size()); ++j)
        out.push_back("  " + p + ").SelList(" + N(j) + ") = " + Length(r.SelList[static_cast<size_t>(j)]));
    out.push_back(p + ").FillColor = (" + ColourText(r.FillColor));
    out.push_back(p + ").FontColor = (" + ColourText(r.FontColor));
    out.push_back(p + ").EntryColor = (" + ColourText(r.EntryColor));
    out.push_back(p + ").Shadow = " + Bool(r.Shadow));
    out.push_back(p + ").ShadowColor = (" + ColourText(r.ShadowColor));
    out.push_back(p + ").Sxoffset = " + N(r.Sxoffset));
    out.push_back(p + ").Syoffset = " + N(r.Syoffset));
    out.push_back(" ");
}

void RadioLines(std::vector<std::string>& out, int i, const RadioRecord& r)
{
    const std::string p = "Radio(" + N(i);
    out.push_back(p + ").Name = " + r.Name);
    out.push_back(p + ").Xcoord1 = " + N(r.Xcoord1));
    out.push_back(p + ").Ycoord1 = " + N(r.Ycoord1));
    out.push_back(p + ").Index = " + N(r.Index));
    out.push_back("radio(" + N(i) + ").Value = " + Bool(r.Value));
    out.push_back(" ");
}

void ClickMapLines(std::vector<std::string>& out, int i, const ClickMapRecord& r)
{
    const std::string p = "ClickMap(" + N(i);
    out.push_back(p + ").Name = " + r.Name);
    out.push_back(p + ").Xcoord1 = " + N(r.Xcoord1));
    out.push_back(p + ").Ycoord1 = " + N(r.Ycoord1));
    out.push_back(p + ").Xcoord2 = " + N(r.Xcoord2));
    out.push_back(p + ").Ycoord2 = " + N(r.Ycoord2));
    out.push_back(" ");
}

void DisplayFieldLines(std::vector<std::string>& out, int i, const DisplayFieldRecord& r)
{
    const std::string p = "DisplayField(" + N(i);
    out.push_back(p + ").Name = " + r.Name);
    out.push_back(p + ").Xcoord1 = " + N(r.Xcoord1));
    out.push_back(p + ").Ycoord1 = " + N(r.Ycoord1));
    out.push_back(p + ").Xcoord2 = " + N(r.Xcoord2));
    out.push_back(p + ").Length = " + N(r.Length));
    out.push_back(p + ").Text = " + Length(r.Text));
    out.push_back(p + ").textalign = " + Align(r.textalign));
    out.push_back(p + ").FontColor = (" + ColourText(r.FontColor));
    out.push_back(" ");
}

// One array's lines under its title: its entries from 1 to count.
template <typename Record, typename Lines>
void AppendArray(std::vector<std::string>& out, const char* title, const std::vector<Record>& records, int count,
                 Lines lines)
{
    if (count < 1) return;
    out.push_back(title);
    for (int i = 1; i <= count; ++i) lines(out, i, records[static_cast<size_t>(i)]);
}

} // namespace

void FormsModel::ConvertToRGBColors(int color, int& red, int& green, int& blue)
{
    const long long c = color;
    const long long b = c / 65536;
    const long long rest = c - b * 65536;
    const long long g = rest / 256;
    const long long r = rest - g * 256;
    auto percent = [](long long v) {
        const double p = std::nearbyint(static_cast<double>(v) * 100.0 / 255.0);
        return static_cast<int>(std::min(p, 100.0));
    };
    red = percent(r);
    green = percent(g);
    blue = percent(b);
}

void FormsModel::DebugObjectList()
{
    if (!log_)
        return;
    auto status = [this](const std::string& text) { Write("status", text); };
    auto describe = [this](int i, bool bare) -> std::string {
        const int k = EntryIndex(i);
        switch (EntryType(i)) {
        case kButton:
            if (auto* r = ButtonAt(k)) return (bare ? "" : "Button with action = ") + r->Action;
            break;
        case kCheck:
            if (auto* r = CheckAt(k)) return (bare ? "" : "Check Box with name = ") + r->Name;
            break;
        case kEntryBox:
            if (auto* r = CursorAt(k)) {
                if (bare) return r->Name;
                return (r->DisplayLines == 1 ? "Entry Box with name = " : "Multiline Box with name = ") +
                       r->Name;
            }
            break;
        case kPickList:
            if (auto* r = PickAt(k)) {
                if (bare) return r->Name;
                return (r->Type == 0 ? "Pick List with name = " : "Multi-Pick List with name = ") + r->Name;
            }
            break;
        case kRadio:
            if (auto* r = RadioAt(k))
                return (bare ? "" : "Radio Button with name = ") + r->Name + "(" + N(r->Index) + ")";
            break;
        case kClickMap:
            if (auto* r = ClickMapAt(k)) return (bare ? "" : "Click Map with name = ") + r->Name;
            break;
        case kDisplayField:
            if (auto* r = DisplayFieldAt(k)) return (bare ? "" : "Display Field with name = ") + r->Name;
            break;
        default:
            break;
        }
        return {};
    };
    const int n = std::min(objectCount_, kMaxObjects);
    if (n >= 1) {
        status("Contents of the Object List");
        for (int i = 1; i <= n; ++i)
            status("ObjectList(" + N(i) + ") -> " + describe(i, false));
    }
    const int t = std::min(tabCount_, kMaxObjects);
    if (t >= 1) {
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
            if (p % 5 == 0 && p < t) {
                out.push_back(line);
                line = std::string(11, ' ') + "| ";
            }
        }
        out.push_back(line);
        out.push_back(" ");
    }
}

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

    auto count = [this](int kind, size_t size) {
        return std::min(objTypeCount_[static_cast<size_t>(kind)], static_cast<int>(size) - 1);
    };
    AppendArray(out, "  Button-Object Array", buttonObj_, count(kButton, buttonObj_.size()), ButtonLines);
    AppendArray(out, "  Check-Object Array", check_, count(kCheck, check_.size()), CheckLines);
    AppendArray(out, "  Cursor-Object Array", cursor_, count(kEntryBox, cursor_.size()), CursorLines);
    AppendArray(out, "  Pick-Object Array", pick_, count(kPickList, pick_.size()), PickLines);
    AppendArray(out, "  Radio-Object Array", radio_, count(kRadio, radio_.size()), RadioLines);
    AppendArray(out, "  Map-Object Array", clickMap_, count(kClickMap, clickMap_.size()), ClickMapLines);
    AppendArray(out, "  DisplayField-Object Array", displayField_, count(kDisplayField, displayField_.size()), DisplayFieldLines);
    out.push_back(" ");
    out.push_back(rule);
    return out;
}

void FormsModel::PrintObjectArrays(const QDateTime& now)
{
    if (objectCount_ < 1 || !log_)
        return;
    const bool routines = Routines();
    if (routines)
        Write("enter", "PrintObjectArrays");
    Shell& shell = log_->shell();
    shell.Files().MakeProgramFolders();
    std::string unused;
    const int number = shell.Files().MakeTempFileName("PRT", unused);
    const std::string path = shell.Files().ProgramPath("temp/PrintList.txt");
    bool written = false;
    if (number != 0) {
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
    if (written)
        log_->platform().Desktop().OpenFile(path);
    if (routines)
        Write("exit", "PrintObjectArrays");
}

// ---- The debug panel --------------------------------------------------------------

void FormsModel::ShowDebugPanel(const std::string& title)
{
    FormsWindowPort& w = *window_;
    const int left = (w.PlexaInnerWidth() - kPanelWidth) / 2;
    const int top = (w.PlexaInnerHeight() - kPanelHeight) / 2;
    debugPanelShown_ = true;
    SetDebugTabOrder();
    w.ShowDebugPanel(title, left, top);
}

namespace {

// The debug menu's six options checked as the log's settings are.
void CheckDebugOptions(FormsWindowPort& w, const FormsDebugLog& d)
{
    w.SetDebugOptionChecked(0, d.DebugRoutines());
    w.SetDebugOptionChecked(1, d.DebugBitmaps());
    w.SetDebugOptionChecked(2, d.DebugKeyboard());
    w.SetDebugOptionChecked(3, d.DebugToWindow());
    w.SetDebugOptionChecked(4, d.DebugToFile());
    w.SetDebugOptionChecked(5, d.DebugErrors());
}

} // namespace

void FormsModel::MenuStartDebug()
{
    if (!log_)
        return;
    FormsDebugLog& d = *log_;
    if (d.DebugActive()) {
        MenuModifyDebug();
        return;
    }
    const bool routines = Routines();
    if (routines)
        Write("enter", "MenuStartDebug");
    d.CloseFile();
    ::unlink(d.LogPath().c_str());
    d.SetDebugFileOpen(false);
    FormsWindowPort& w = *window_;
    CheckDebugOptions(w, d);
    if (!d.DebugErrors() && !d.DebugRoutines() && !d.DebugBitmaps() && !d.DebugKeyboard()) {
        d.SetDebugErrors(true);
        w.SetDebugOptionChecked(5, true);
    }
    if (!d.DebugToWindow() && !d.DebugToFile()) {
        d.SetDebugToWindow(true);
        w.SetDebugOptionChecked(3, true);
    }
    ShowDebugPanel("Initialize Debug");
    if (routines)
        Write("exit", "MenuStartDebug");
}

void FormsModel::MenuModifyDebug()
{
    if (!log_)
        return;
    if (!log_->DebugActive()) {
        MenuStartDebug();
        return;
    }
    const bool routines = Routines();
    if (routines)
        Write("enter", "MenuModifyDebug");
    FormsDebugLog& d = *log_;
    FormsWindowPort& w = *window_;
    CheckDebugOptions(w, d);
    ShowDebugPanel("Modify Debug");
    if (routines)
        Write("exit", "MenuModifyDebug");
}

void FormsModel::MenuStopDebug()
{
    if (!log_)
        return;
    FormsDebugLog& d = *log_;
    if (Routines())
        Write("enter", "MenuStopDebug");
    d.SetDebugActive(false);
    if (d.DebugFileOpen()) {
        d.SetDebugFileOpen(false);
        d.CloseFile();
        d.platform().Desktop().OpenFile(d.LogPath());
    }
}

void FormsModel::DebugCmd_Click(int Index)
{
    if (!log_)
        return;
    FormsDebugLog& d = *log_;
    const bool routines = Routines();
    if (routines)
        Write("enter", "DebugCmd_Click");
    FormsWindowPort& w = *window_;
    w.HideDebugPanel();
    debugPanelShown_ = false;
    SetFormTabOrder();
    if (Index == 1) {
        d.SetDebugErrors(w.DebugOptionChecked(5));
        d.SetDebugRoutines(w.DebugOptionChecked(0));
        d.SetDebugBitmaps(w.DebugOptionChecked(1));
        d.SetDebugKeyboard(w.DebugOptionChecked(2));
        if (!d.DebugErrors() && !d.DebugRoutines() && !d.DebugBitmaps() && !d.DebugKeyboard())
            d.SetDebugErrors(true);
        d.SetDebugToWindow(w.DebugOptionChecked(3));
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
    if (routines)
        Write("exit", "DebugCmd_Click");
}

} // namespace mv::forms
