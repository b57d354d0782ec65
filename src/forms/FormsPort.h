#pragma once
// The forms window as the object model sees it: the four live controls laid
// over the focused entry box or pick list, the window's control geometry and
// tab sequence, and the debug panel. The forms window implements it; without
// a window the recording twin stands in and keeps what was asked.

#include <map>
#include <string>
#include <vector>

namespace mv::forms {

struct FormsLayout;

// The live controls.
enum class LiveControl {
    EntryBox0,      // single-line entry box
    EntryBox1,      // multi-line entry box
    MultiPickBox,   // multi-select list
    SinglePickBox,  // single-select combo box
};

// One control's place in a tab sequence.
struct TabOrderEntry {
    std::string Control;  // "PlexaWindow", "EntryBox(0)", "DebugOption(5)" ...
    int TabIndex = 0;
    int TabStop = -1;     // 1 stop, 0 no stop, -1 not set (panels and frames)
};

class FormsWindowPort {
public:
    virtual ~FormsWindowPort() = default;
    // ---- Live controls ----
    virtual void HideLiveControl(LiveControl c) = 0;
    // Entry boxes: empty text and no length limit; lists: all lines removed.
    virtual void EmptyLiveControl(LiveControl c) = 0;
    // While blocked the live controls send no change signals.
    virtual void BlockLiveControlSignals(bool blocked) = 0;
    virtual bool LiveControlVisible(LiveControl c) = 0;
    virtual std::string EntryBoxText(LiveControl c) = 0;
    virtual int SinglePickListIndex() = 0;  // -1 for none
    virtual int MultiPickLineCount() = 0;
    virtual bool MultiPickSelected(int line) = 0;
    // ---- Window ----
    virtual void ApplyLayout(const FormsLayout& layout) = 0;
    virtual void SetKeyPreview(bool on) = 0;
    virtual void ApplyTabOrder(const std::vector<TabOrderEntry>& order) = 0;
    // ---- Debug panel (option boxes 0..5) ----
    virtual void ShowDebugPanel(const std::string& title, int left, int top) = 0;
    virtual void HideDebugPanel() = 0;
    virtual bool DebugOptionChecked(int index) = 0;
    virtual void SetDebugOptionChecked(int index, bool checked) = 0;
    virtual int PlexaInnerWidth() = 0;   // the form picture's inner size, pixels
    virtual int PlexaInnerHeight() = 0;
};

class RecordingFormsWindow : public FormsWindowPort {
public:
    struct Control {
        bool visible = false;
        std::string text;                 // entry boxes
        int maxLength = 0;                // entry boxes
        std::vector<std::string> lines;   // lists
        std::vector<bool> selected;       // multi-pick
        int listIndex = -1;               // single pick
    };
    void HideLiveControl(LiveControl c) override
    {
        controls[c].visible = false;
        calls.push_back("hide " + Name(c));
    }
    void EmptyLiveControl(LiveControl c) override
    {
        Control& k = controls[c];
        k.text.clear();
        k.maxLength = 0;
        k.lines.clear();
        k.selected.clear();
        k.listIndex = -1;
        calls.push_back("empty " + Name(c) + (signalsBlocked ? " (blocked)" : ""));
    }
    void BlockLiveControlSignals(bool blocked) override { signalsBlocked = blocked; }
    bool LiveControlVisible(LiveControl c) override { return controls[c].visible; }
    std::string EntryBoxText(LiveControl c) override { return controls[c].text; }
    int SinglePickListIndex() override { return controls[LiveControl::SinglePickBox].listIndex; }
    int MultiPickLineCount() override
    {
        return static_cast<int>(controls[LiveControl::MultiPickBox].lines.size());
    }
    bool MultiPickSelected(int line) override
    {
        const auto& s = controls[LiveControl::MultiPickBox].selected;
        return line >= 0 && line < static_cast<int>(s.size()) && s[static_cast<size_t>(line)];
    }
    void ApplyLayout(const FormsLayout&) override { ++layouts; }
    void SetKeyPreview(bool on) override { keyPreview = on; }
    void ApplyTabOrder(const std::vector<TabOrderEntry>& order) override { tabOrder = order; }
    void ShowDebugPanel(const std::string& title, int left, int top) override
    {
        panelShown = true;
        panelTitle = title;
        panelLeft = left;
        panelTop = top;
    }
    void HideDebugPanel() override { panelShown = false; }
    bool DebugOptionChecked(int index) override { return options[index]; }
    void SetDebugOptionChecked(int index, bool checked) override { options[index] = checked; }
    int PlexaInnerWidth() override { return innerWidth; }
    int PlexaInnerHeight() override { return innerHeight; }

    static std::string Name(LiveControl c)
    {
        switch (c) {
        case LiveControl::EntryBox0: return "EntryBox(0)";
        case LiveControl::EntryBox1: return "EntryBox(1)";
        case LiveControl::MultiPickBox: return "MultiPickBox";
        case LiveControl::SinglePickBox: return "SinglePickBox";
        }
        return "";
    }

    std::map<LiveControl, Control> controls;
    std::vector<std::string> calls;
    bool signalsBlocked = false;
    int layouts = 0;
    bool keyPreview = false;
    std::vector<TabOrderEntry> tabOrder;
    bool panelShown = false;
    std::string panelTitle;
    int panelLeft = 0, panelTop = 0;
    std::map<int, bool> options;
    int innerWidth = 800, innerHeight = 600;
};

} // namespace mv::forms
