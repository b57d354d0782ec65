// The tab-stop and margin panel: a working copy of the terminal's tab stops
// and margins, edited in three boxes and on a ruler of 200 columns, applied
// by Close and dropped by Cancel; and the panel's layout values.
#include "edit/Edit.h"

#include "display/DisplayMemory.h"
#include "display/Rendering.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace mv {

namespace {

// Removes blanks from both ends, and no other kind of white space; a text of blanks alone gives
// the empty string, which TabApply takes as no entry.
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
        // The cap is taken at each digit, so a long run of digits cannot overflow the long: before
        // it is cut back the number is at most 10000009.
        v = std::min<long>(v * 10 + (ch - '0'), 1000000);
    }
    return static_cast<int>(v);
}

} // namespace

void Edit::SetUpTabPanel()
{
    tabPanelHeight_ = links_.picture->TwipsPerPixelY() < 15 ? 115 : 95;
    tabScrollMax_ = 100;
    tabScrollValue_ = 0;
    tabBoxText_ = {"", "", ""};
}

void Edit::ResizeTabPanel()
{
    const Rendering& r = *links_.picture;
    const int tpp = std::max(1, r.TwipsPerPixelX());
    const int inner = r.Window().Width > 0 ? static_cast<int>(r.Window().Width / tpp) - 8 : r.TerminalWindow().Width + 17;
    const int vbar = 17;
    tabPanelWidth_ = std::max(0, inner - vbar);
    tabRulerPanelWidth_ = (tabPanelWidth_ - 6) * tpp;
    const int rulerWidth = 1616 * tpp + 120;
    if (tabRulerPanelWidth_ <= rulerWidth) {
        const int W = tabRulerPanelWidth_;
        // The scroll bar moves by columns of 8 pixels: at 15 twips per pixel and a panel of 800
        // pixels W is 794 * 15 = 11910, which holds 98 columns, and the range becomes 201 - 98 =
        // 103.
        int max = tpp >= 15 ? 201 - (W - 120) / 8 / tpp : 200 - (W / 8 / tpp + 10);
        if (max < 0) {
            tabScrollMax_ = 0;
            tabScrollValue_ = 0;
            tabScrollEnabled_ = false;
        } else {
            tabScrollMax_ = max;
            tabScrollEnabled_ = true;
            tabScrollValue_ = 0;
        }
    } else {
        tabScrollMax_ = 0;
        tabScrollValue_ = 0;
        tabScrollEnabled_ = false;
    }
    setTabPanelLeft_ = (tabPanelWidth_ * tpp - SetTabPanelWidth) / 2;
    rulerColumnPitch_ = tpp < 15 ? 4.5f : 6.0f;
}

void Edit::DrawTabRuler()
{
    // The ruler goes back to its left end; the scroll bar keeps its value.
    rulerAtStart_ = true;
    port().TabPanelChanged();
}

void Edit::ShowPanelValues()
{
    tabBoxText_[0] = std::to_string(panelLeftMargin_);
    tabBoxText_[1] = std::to_string(panelRightMargin_);
    tabBoxText_[2] = std::to_string(panelSetEvery_);
}

void Edit::ShowTabPanel()
{
    const DisplayMemory& m = *links_.mem;
    // The display memory counts columns from 0 and the panel from 1, so a right margin of 79 shows
    // as 80.
    panelRightMargin_ = m.RightMargin() + 1;
    panelLeftMargin_ = m.LeftMargin() + 1;
    panelSetEvery_ = panelNewSetEvery_ = tabSetEvery_;
    for (int c = 0; c < std::min(m.MaxDisplayWidth(), 200); ++c) panelTabStops_[static_cast<std::size_t>(c)] = hostTabStops_[static_cast<std::size_t>(c)];
    tabBoxText_[0] = std::to_string(m.LeftMargin() + 1);
    tabBoxText_[1] = std::to_string(m.RightMargin() + 1);
    tabBoxText_[2] = std::to_string(tabSetEvery_);
    // The host's state just copied becomes the base for HostTabsChanged; with an older base it
    // would take past changes for new ones and write them over the user's edits.
    NoteHostTabs();
    DrawTabRuler();
    port().Focus(1);
}

void Edit::BringIntoView(int col)
{
    // A column already in view moves nothing; otherwise it comes in with 10 columns to spare. With
    // 80 visible from 0, column 132 gives 132 + 10 - 80 = 62, cut to the scroll range.
    const int visible = links_.picture->VisibleCols();
    const int v = tabScrollValue_;
    if (col < v) tabScrollValue_ = std::max(0, col - 10);
    else if (col > v + visible) tabScrollValue_ = std::min(col + 10 - visible, tabScrollMax_);
}

void Edit::TabApply(int Index)
{
    const int width = links_.mem->MaxDisplayWidth();
    const std::string text = Trim(tabBoxText_[static_cast<std::size_t>(Index)]);
    const int v = Val(text);
    if (Index == 0) {
        if (v == panelLeftMargin_) return;
        if (!text.empty()) {
            int x = std::max(v, 1);
            // The upper limits come last, so the left margin stays below the right one: 90 against
            // a right margin of 80 becomes 79.
            if (x > panelRightMargin_ - 1) x = panelRightMargin_ - 1;
            if (x > width - 1) x = width - 1;
            panelLeftMargin_ = x;
        }
        tabBoxText_[0] = std::to_string(panelLeftMargin_);
        BringIntoView(panelLeftMargin_);
    } else if (Index == 1) {
        if (v == panelRightMargin_) return;
        if (!text.empty()) {
            int x = v;
            if (x > width) x = width;
            // The lower limits come last, so the right margin ends above the left one: 5 typed
            // beside a left margin of 10 becomes 11.
            if (x < panelLeftMargin_ + 1) x = panelLeftMargin_ + 1;
            if (x < 2) x = 2;
            panelRightMargin_ = x;
        }
        tabBoxText_[1] = std::to_string(panelRightMargin_);
        BringIntoView(panelRightMargin_);
    } else if (Index == 2) {
        if (v == panelSetEvery_) return;
        if (text.empty()) panelNewSetEvery_ = panelSetEvery_;
        else panelNewSetEvery_ = (v < 0 || v > 100) ? 0 : v;
        tabBoxText_[2] = std::to_string(panelNewSetEvery_);
        // The old interval's stops go before the new ones are set, even one set by hand on such a
        // column; stops elsewhere stay. From 8 to 10, columns 8, 16, 24 and so on are cleared,
        // then 10, 20, 30 set. In the other order a shared column such as 40 would end up cleared.
        if (panelSetEvery_ > 0)
            for (int c = panelSetEvery_; c <= 200; c += panelSetEvery_) panelTabStops_[static_cast<std::size_t>(c - 1)] = false;
        if (panelNewSetEvery_ >= 1)
            for (int c = panelNewSetEvery_; c <= 200; c += panelNewSetEvery_) panelTabStops_[static_cast<std::size_t>(c - 1)] = true;
        panelSetEvery_ = panelNewSetEvery_;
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
        // The left margin is held below the right one still in force, then the right margin above
        // the new left one.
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
    // Takes in text typed but not yet applied, which would otherwise be lost.
    TabSetValues("AllValues");
    DisplayMemory& m = *links_.mem;
    m.SetMargins(panelLeftMargin_ - 1, panelRightMargin_ - 1);
    tabSetEvery_ = panelSetEvery_;
    for (int c = 0; c < std::min(m.MaxDisplayWidth(), 200); ++c) hostTabStops_[static_cast<std::size_t>(c)] = panelTabStops_[static_cast<std::size_t>(c)];
    TabCancel_Click();
}

void Edit::TabCancel_Click()
{
    tabPanelVisible_ = false;
    port().TabPanelChanged();
    port().Focus(0);
}

void Edit::TabClearAll_Click()
{
    // This resets the working copy; the terminal's own stops and margins change when Close copies
    // them.
    panelTabStops_.fill(false);
    panelLeftMargin_ = 1;
    tabBoxText_[0] = "1";
    panelRightMargin_ = links_.mem->MaxDisplayWidth();
    tabBoxText_[1] = std::to_string(panelRightMargin_);
    panelSetEvery_ = panelNewSetEvery_ = 0;
    tabBoxText_[2] = "0";
    port().TabPanelChanged();
    port().Focus(1);
}

int Edit::RulerColumnAt(float X) const
{
    // Column c lies at 5 + c * pitch, so at a pitch of 6 an X of 53 gives column 8. Rounding picks
    // the nearest column, and clicks beyond the ends count as 1 or 200.
    const double v = (static_cast<double>(X) - 5.0) / rulerColumnPitch_;
    return std::clamp(static_cast<int>(std::floor(v + 0.5)), 1, 200);
}

void Edit::TabRuler_MouseDown(float X)
{
    // The boxes come first: a pending interval applied after the click could undo the stop just
    // toggled.
    TabSetValues("AllValues");
    const int c = RulerColumnAt(X);
    panelTabStops_[static_cast<std::size_t>(c - 1)] = !panelTabStops_[static_cast<std::size_t>(c - 1)];
    port().TabPanelChanged();
    port().Focus(2);
}

void Edit::TabBox_GotFocus(int Index)
{
    // The other boxes go back to the values in force, while text under way in this one is kept.
    const std::string keep = tabBoxText_[static_cast<std::size_t>(Index)];
    ShowPanelValues();
    tabBoxText_[static_cast<std::size_t>(Index)] = keep;
    port().TabPanelChanged();
}

void Edit::TabBox_Backspace(int Index) { tabBoxText_[static_cast<std::size_t>(Index)].clear(); }

void Edit::TabBox_Change(int Index, const std::string& Text)
{
    if (Index < 0 || Index > 2) return;
    tabBoxText_[static_cast<std::size_t>(Index)] = Text;
}

void Edit::NoteHostTabs()
{
    seenTabStops_ = hostTabStops_;
    seenLeftMargin_ = links_.mem->LeftMargin();
    seenRightMargin_ = links_.mem->RightMargin();
}

void Edit::HostTabsChanged()
{
    const DisplayMemory& m = *links_.mem;
    // A negative margin marks that no base has been noted yet; the first call then sees no change.
    if (seenLeftMargin_ < 0) NoteHostTabs();
    bool changed = false;
    if (m.LeftMargin() != seenLeftMargin_) {
        panelLeftMargin_ = m.LeftMargin() + 1;
        changed = true;
    }
    if (m.RightMargin() != seenRightMargin_) {
        panelRightMargin_ = m.RightMargin() + 1;
        changed = true;
    }
    for (std::size_t c = 0; c < hostTabStops_.size(); ++c) {
        if (hostTabStops_[c] != seenTabStops_[c]) {
            // Columns the host left alone keep the user's edits.
            panelTabStops_[c] = hostTabStops_[c];
            changed = true;
        }
    }
    NoteHostTabs();
    if (changed && tabPanelVisible_) {
        ShowPanelValues();
        port().TabPanelChanged();
    }
}

} // namespace mv
