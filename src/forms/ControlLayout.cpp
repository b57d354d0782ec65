// The forms window's control layout and tab sequences. The geometry is
// computed here into FormsLayout; the window applies it.

#include "forms/FormsModel.h"
#include "forms/SizeTable.h"

#include <algorithm>
#include <initializer_list>
#include <span>
#include <string_view>
#include <vector>

namespace mv::forms {

FormsLayout FormsModel::ComputeLayout(int W, int H, int T, int sizeIndex, bool localFormMode,
                                      const FormsLayout& prev)
{
    FormsLayout l = prev;
    // A negative size is refused by the control, which keeps its old one.
    auto setSize = [](int& field, int value) {
        if (value >= 0)
            field = value;
    };
    l.DisplayHeight = H - l.Status0Height;
    l.DisplayWidth = W - l.VScrollWidth;

    l.PlexaLeft = 0;
    l.PlexaTop = 0;
    setSize(l.PlexaHeight, l.DisplayHeight);
    setSize(l.PlexaWidth, l.DisplayWidth);

    setSize(l.VScrollHeight, l.DisplayHeight);
    l.VScrollLeft = l.DisplayWidth;

    l.Status0Top = l.DisplayHeight;
    setSize(l.Status0Width, l.DisplayWidth);
    l.Status1Top = l.Status0Top;
    l.Status1Left = l.VScrollLeft;

    // Inside the status bar, in twips: the scroll bar takes the right
    // quarter, the tool buttons stand to its left, G apart.
    const int G = l.HScrollTop;
    setSize(l.HScrollWidth, T * (l.Status0Width / 4));
    l.HScrollLeft = l.Status0Width * T - G - l.HScrollWidth;
    l.SizeLeft = l.HScrollLeft - G - l.SizeWidth;
    l.RefreshLeft = l.SizeLeft - G - l.RefreshWidth;
    l.ReloadLeft = l.RefreshLeft - G - l.ReloadWidth;
    l.ReloadVisible = localFormMode;

    if (sizeIndex >= 1 && sizeIndex <= kSizeSteps) {
        const SizeTableRow& row = SizeRow(sizeIndex);
        l.ControlFontName = row.ControlFontName;
        l.ControlFontSize = row.ControlFontSize;
        l.EntryBoxHeight = row.EntryHeight;
        l.MultiPickHeight = row.ListHeight;
        l.ControlsSized = true;
    }
    return l;
}

void FormsModel::BuildPlexaForm(int W, int H, int T, int sizeIndex)
{
    const RoutineLines routine(*this, "BuildPlexaForm");
    layout_ = ComputeLayout(W, H, T, sizeIndex, localFormMode_, layout_);
    displayWidth_ = layout_.DisplayWidth;
    displayHeight_ = layout_.DisplayHeight;
    if (sizeIndex >= 1 && sizeIndex <= kSizeSteps)
        controlHeight_ = SizeRow(sizeIndex).EntryHeight;
    window_->ApplyLayout(layout_);
}

namespace {

// The debug panel's controls in their tab order, the same in both sequences.
constexpr std::string_view kDebugControls[] = {
    "DebugCmd(0)",     "DebugCmd(1)",     "DebugOption(5)",    "DebugOption(0)",
    "DebugOption(1)",  "DebugOption(2)",  "DebugOption(3)",    "DebugOption(4)",
    "DebugPanel",      "DebugOptionFrame", "DebugDisplayFrame", "DebugTitlePanel",
};

bool IsDebugControl(std::string_view name)
{
    return std::find(std::begin(kDebugControls), std::end(kDebugControls), name) != std::end(kDebugControls);
}

// A tab sequence: each control's index is its place in the sequence; panels
// and frames take no part in tabbing, the others stop where stops says.
template <typename Stops>
std::vector<TabOrderEntry> TabSequence(std::initializer_list<std::span<const std::string_view>> parts, Stops stops)
{
    std::vector<TabOrderEntry> order;
    for (std::span<const std::string_view> part : parts) {
        for (std::string_view name : part) {
            const bool panel = name.ends_with("Frame") || name.find("Panel") != std::string_view::npos;
            order.push_back({std::string(name), static_cast<int>(order.size()), panel ? -1 : (stops(name) ? 1 : 0)});
        }
    }
    return order;
}

} // namespace

void FormsModel::SetFormTabOrder()
{
    static constexpr std::string_view form[] = {
        "PlexaWindow", "EntryBox(0)", "EntryBox(1)", "MultiPickBox", "SinglePickBox", "StatusPanel(0)",
        "StatusPanel(1)", "PXcmd(0)", "PXcmd(1)", "PXcmd(2)", "HorizontalScroll", "VerticalScroll",
    };
    window_->SetKeyPreview(true);
    window_->ApplyTabOrder(TabSequence({form, kDebugControls}, [](std::string_view n) { return n == "PlexaWindow"; }));
}

void FormsModel::SetDebugTabOrder()
{
    static constexpr std::string_view form[] = {
        "PlexaWindow", "EntryBox(0)", "EntryBox(1)", "HorizontalScroll", "MultiPickBox", "SinglePickBox",
        "StatusPanel(0)", "StatusPanel(1)", "PXcmd(0)", "PXcmd(1)", "PXcmd(2)", "VerticalScroll",
    };
    window_->ApplyTabOrder(TabSequence({kDebugControls, form}, IsDebugControl));
}

} // namespace mv::forms
