// The forms window's control layout and tab sequences. The geometry is
// computed here into FormsLayout; the window applies it.

#include "forms/FormsModel.h"
#include "forms/SizeTable.h"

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

void FormsModel::SetFormTabOrder()
{
    window_->SetKeyPreview(true);
    window_->ApplyTabOrder({
        {"PlexaWindow", 0, 1},
        {"EntryBox(0)", 1, 0},
        {"EntryBox(1)", 2, 0},
        {"MultiPickBox", 3, 0},
        {"SinglePickBox", 4, 0},
        {"StatusPanel(0)", 5, -1},
        {"StatusPanel(1)", 6, -1},
        {"PXcmd(0)", 7, 0},
        {"PXcmd(1)", 8, 0},
        {"PXcmd(2)", 9, 0},
        {"HorizontalScroll", 10, 0},
        {"VerticalScroll", 11, 0},
        {"DebugCmd(0)", 12, 0},
        {"DebugCmd(1)", 13, 0},
        {"DebugOption(5)", 14, 0},
        {"DebugOption(0)", 15, 0},
        {"DebugOption(1)", 16, 0},
        {"DebugOption(2)", 17, 0},
        {"DebugOption(3)", 18, 0},
        {"DebugOption(4)", 19, 0},
        {"DebugPanel", 20, -1},
        {"DebugOptionFrame", 21, -1},
        {"DebugDisplayFrame", 22, -1},
        {"DebugTitlePanel", 23, -1},
    });
}

void FormsModel::SetDebugTabOrder()
{
    window_->ApplyTabOrder({
        {"DebugCmd(0)", 0, 1},
        {"DebugCmd(1)", 1, 1},
        {"DebugOption(5)", 2, 1},
        {"DebugOption(0)", 3, 1},
        {"DebugOption(1)", 4, 1},
        {"DebugOption(2)", 5, 1},
        {"DebugOption(3)", 6, 1},
        {"DebugOption(4)", 7, 1},
        {"DebugPanel", 8, -1},
        {"DebugOptionFrame", 9, -1},
        {"DebugDisplayFrame", 10, -1},
        {"DebugTitlePanel", 11, -1},
        {"PlexaWindow", 12, 0},
        {"EntryBox(0)", 13, 0},
        {"EntryBox(1)", 14, 0},
        {"HorizontalScroll", 15, 0},
        {"MultiPickBox", 16, 0},
        {"SinglePickBox", 17, 0},
        {"StatusPanel(0)", 18, -1},
        {"StatusPanel(1)", 19, -1},
        {"PXcmd(0)", 20, 0},
        {"PXcmd(1)", 21, 0},
        {"PXcmd(2)", 22, 0},
        {"VerticalScroll", 23, 0},
    });
}

} // namespace mv::forms
