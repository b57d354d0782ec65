// The tab-stop and margin panel: a working copy of the terminal's tab stops
// and margins, edited in three boxes and on a ruler of 200 columns, applied
// by Close and dropped by Cancel; and the panel's layout values.
#include "edit/Edit.h"

#include "shell/App.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace mv {

namespace {

std::string Trim(const std::string& s)
{
    const std::size_t a = s.find_first_not_of(' ');
    if (a == std::string::npos) return {};
    return s.substr(a, s.find_last_not_of(' ') - a + 1);
}

// The leading decimal digits as a number (nothing gives 0).
int Val(const std::string& s)
{
    long v = 0;
    for (char ch : s) {
        if (ch < '0' || ch > '9') break;
        v = std::min<long>(v * 10 + (ch - '0'), 1000000);
    }
    return static_cast<int>(v);
}

} // namespace

void Edit::SetUpTabPanel()
{
    TabPanelHeight = app_.render.TwipsPerPixelY() < 15 ? 115 : 95;
    TabScrollMax = 100;
    TabScrollValue = 0;
    TabBoxText = {"", "", ""};
}

void Edit::ResizeTabPanel()
{
    const Rendering& r = app_.render;
    const int tpp = std::max(1, r.TwipsPerPixelX());
    const int inner = r.Window().Width > 0 ? static_cast<int>(r.Window().Width / tpp) - 8 : r.TerminalWindow().Width + 17;
    const int vbar = 17;
    TabPanelWidth = std::max(0, inner - vbar);
    TabRulerPanelWidth = (TabPanelWidth - 6) * tpp;
    const int rulerWidth = 1616 * tpp + 120;
    if (TabRulerPanelWidth <= rulerWidth) {
        const int W = TabRulerPanelWidth;
        int max = tpp >= 15 ? 201 - (W - 120) / 8 / tpp : 200 - (W / 8 / tpp + 10);
        if (max < 0) {
            TabScrollMax = 0;
            TabScrollValue = 0;
            TabScrollEnabled = false;
        } else {
            TabScrollMax = max;
            TabScrollEnabled = true;
            TabScrollValue = 0;
        }
    } else {
        TabScrollMax = 0;
        TabScrollValue = 0;
        TabScrollEnabled = false;
    }
    SetTabPanelLeft = (TabPanelWidth * tpp - SetTabPanelWidth) / 2;
    RulerColumnPitch = tpp < 15 ? 4.5f : 6.0f;
}

void Edit::DrawTabRuler()
{
    // The ruler goes back to its left end; the scroll bar keeps its value.
    RulerAtStart = true;
    port().TabPanelChanged();
}

void Edit::ShowPanelValues()
{
    TabBoxText[0] = std::to_string(PanelLeftMargin);
    TabBoxText[1] = std::to_string(PanelRightMargin);
    TabBoxText[2] = std::to_string(PanelSetEvery);
}

void Edit::ShowTabPanel()
{
    const DisplayMemory& m = app_.mem;
    PanelRightMargin = m.RightMargin + 1;
    PanelLeftMargin = m.LeftMargin + 1;
    PanelSetEvery = PanelNewSetEvery = TabSetEvery;
    for (int c = 0; c < std::min(m.MaxDisplayWidth, 200); ++c) PanelTabStops[static_cast<std::size_t>(c)] = hostTabStops_[static_cast<std::size_t>(c)];
    TabBoxText[0] = std::to_string(m.LeftMargin + 1);
    TabBoxText[1] = std::to_string(m.RightMargin + 1);
    TabBoxText[2] = std::to_string(TabSetEvery);
    NoteHostTabs();
    DrawTabRuler();
    port().Focus(1);
}

void Edit::BringIntoView(int col)
{
    const int visible = app_.render.VisibleCols();
    const int v = TabScrollValue;
    if (col < v) TabScrollValue = std::max(0, col - 10);
    else if (col > v + visible) TabScrollValue = std::min(col + 10 - visible, TabScrollMax);
}

void Edit::TabApply(int Index)
{
    const int width = app_.mem.MaxDisplayWidth;
    const std::string text = Trim(TabBoxText[static_cast<std::size_t>(Index)]);
    const int v = Val(text);
    if (Index == 0) {
        if (v == PanelLeftMargin) return;
        if (!text.empty()) {
            int x = std::max(v, 1);
            if (x > PanelRightMargin - 1) x = PanelRightMargin - 1;
            if (x > width - 1) x = width - 1;
            PanelLeftMargin = x;
        }
        TabBoxText[0] = std::to_string(PanelLeftMargin);
        BringIntoView(PanelLeftMargin);
    } else if (Index == 1) {
        if (v == PanelRightMargin) return;
        if (!text.empty()) {
            int x = v;
            if (x > width) x = width;
            if (x < PanelLeftMargin + 1) x = PanelLeftMargin + 1;
            if (x < 2) x = 2;
            PanelRightMargin = x;
        }
        TabBoxText[1] = std::to_string(PanelRightMargin);
        BringIntoView(PanelRightMargin);
    } else if (Index == 2) {
        if (v == PanelSetEvery) return;
        if (text.empty()) PanelNewSetEvery = PanelSetEvery;
        else PanelNewSetEvery = (v < 0 || v > 100) ? 0 : v;
        TabBoxText[2] = std::to_string(PanelNewSetEvery);
        if (PanelSetEvery > 0)
            for (int c = PanelSetEvery; c <= 200; c += PanelSetEvery) PanelTabStops[static_cast<std::size_t>(c - 1)] = false;
        if (PanelNewSetEvery >= 1)
            for (int c = PanelNewSetEvery; c <= 200; c += PanelNewSetEvery) PanelTabStops[static_cast<std::size_t>(c - 1)] = true;
        PanelSetEvery = PanelNewSetEvery;
    }
    port().TabPanelChanged();
}

void Edit::TabSetValues(const std::string& Which)
{
    std::string w = Which;
    for (char& ch : w) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    if (w == "LEFTMARGIN") TabApply(0);
    else if (w == "RIGHTMARGIN") TabApply(1);
    else if (w == "SETEVERY") TabApply(2);
    else if (w == "ALLVALUES") {
        TabApply(0);
        TabApply(1);
        TabApply(2);
    }
}

void Edit::TabApply_Click(int Index)
{
    static const char* names[] = {"LeftMargin", "RightMargin", "SetEvery"};
    if (Index < 0 || Index > 2) return;
    TabSetValues(names[Index]);
    port().Focus(3 + Index);
}

void Edit::TabClose_Click()
{
    TabSetValues("AllValues");
    DisplayMemory& m = app_.mem;
    m.SetMargins(PanelLeftMargin - 1, PanelRightMargin - 1);
    TabSetEvery = PanelSetEvery;
    for (int c = 0; c < std::min(m.MaxDisplayWidth, 200); ++c) hostTabStops_[static_cast<std::size_t>(c)] = PanelTabStops[static_cast<std::size_t>(c)];
    TabCancel_Click();
}

void Edit::TabCancel_Click()
{
    TabPanelVisible = false;
    port().TabPanelChanged();
    port().Focus(0);
}

void Edit::TabClearAll_Click()
{
    PanelTabStops.fill(false);
    PanelLeftMargin = 1;
    TabBoxText[0] = "1";
    PanelRightMargin = app_.mem.MaxDisplayWidth;
    TabBoxText[1] = std::to_string(PanelRightMargin);
    PanelSetEvery = PanelNewSetEvery = 0;
    TabBoxText[2] = "0";
    port().TabPanelChanged();
    port().Focus(1);
}

int Edit::RulerColumnAt(float X) const
{
    const double v = (static_cast<double>(X) - 5.0) / RulerColumnPitch;
    return std::clamp(static_cast<int>(std::floor(v + 0.5)), 1, 200);
}

void Edit::TabRuler_MouseDown(float X)
{
    TabSetValues("AllValues");
    const int c = RulerColumnAt(X);
    PanelTabStops[static_cast<std::size_t>(c - 1)] = !PanelTabStops[static_cast<std::size_t>(c - 1)];
    port().TabPanelChanged();
    port().Focus(2);
}

void Edit::TabBox_GotFocus(int Index)
{
    const std::string keep = TabBoxText[static_cast<std::size_t>(Index)];
    ShowPanelValues();
    TabBoxText[static_cast<std::size_t>(Index)] = keep;
    port().TabPanelChanged();
}

void Edit::TabBox_Backspace(int Index) { TabBoxText[static_cast<std::size_t>(Index)].clear(); }

void Edit::NoteHostTabs()
{
    seenTabStops_ = hostTabStops_;
    seenLeftMargin_ = app_.mem.LeftMargin;
    seenRightMargin_ = app_.mem.RightMargin;
}

void Edit::HostTabsChanged()
{
    const DisplayMemory& m = app_.mem;
    if (seenLeftMargin_ < 0) NoteHostTabs();
    bool changed = false;
    if (m.LeftMargin != seenLeftMargin_) {
        PanelLeftMargin = m.LeftMargin + 1;
        changed = true;
    }
    if (m.RightMargin != seenRightMargin_) {
        PanelRightMargin = m.RightMargin + 1;
        changed = true;
    }
    for (std::size_t c = 0; c < hostTabStops_.size(); ++c) {
        if (hostTabStops_[c] != seenTabStops_[c]) {
            PanelTabStops[c] = hostTabStops_[c];
            changed = true;
        }
    }
    NoteHostTabs();
    if (changed && TabPanelVisible) {
        ShowPanelValues();
        port().TabPanelChanged();
    }
}

} // namespace mv
