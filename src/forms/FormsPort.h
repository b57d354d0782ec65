#pragma once
// The forms window as the object model sees it: the four live controls laid
// over the focused entry box or pick list, the window's control geometry and
// tab sequence, and the debug panel. The forms window implements it; without
// a window the recording twin stands in and keeps what was asked.

#include <map>
#include <span>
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
    // Placing, filling and focusing a live control over the focused field.
    // Points are pixels of the visible form area; colours 0x00BBGGRR.
    // A height below 0 leaves the height as it is (the combo box's follows
    // its font).
    virtual void PlaceLiveControl(LiveControl c, int left, int top, int width, int height) = 0;
    virtual void MoveLiveControl(LiveControl c, int left, int top) = 0;  // the size kept
    virtual void SetLiveControlColours(LiveControl c, int foreColour, int backColour) = 0;
    virtual void SetLiveControlFont(LiveControl c, const std::string& face, int pointSize) = 0;
    // Entry boxes: the length limit (0 none) and the alignment (0 left, 1 right, 2 centre).
    virtual void SetEntryBoxMaxLength(LiveControl c, int maxLength) = 0;
    virtual void SetEntryBoxAlignment(LiveControl c, int alignment) = 0;
    virtual void SetEntryBoxText(LiveControl c, const std::string& text) = 0;
    virtual void SetEntryBoxCaret(LiveControl c, int position) = 0;
    // Pick boxes: an item added at a 0-based position, the selection.
    virtual void AddPickItem(LiveControl c, const std::string& text, int position) = 0;
    // Many items at once: put in front of the box's lines, in their order,
    // in one step (a box of any length fills without a pass per item).
    virtual void InsertPickItems(LiveControl c, std::span<const std::string> items) = 0;
    virtual void SetSinglePickListIndex(int index) = 0;  // -1 none
    virtual void SetMultiPickSelected(int line, bool selected) = 0;
    // The multi-pick box's whole selection in one step: line k is selected
    // when selected[k] is set (lines beyond the vector are not).
    virtual void SetMultiPickSelection(const std::vector<bool>& selected) = 0;
    virtual std::string PickItemText(LiveControl c, int line) = 0;
    virtual void ShowLiveControl(LiveControl c) = 0;
    virtual void FocusLiveControl(LiveControl c) = 0;
    // ---- Window ----
    // The forms window is the foreground window of the desktop.
    virtual bool FormsWindowIsForeground() = 0;
    // The form picture: keyboard focus, whether it has it, its tab stop.
    virtual void FocusPicture() = 0;
    virtual bool PictureHasFocus() = 0;
    virtual void SetPictureTabStop(bool on) = 0;
    virtual void SetFormsWindowEnabled(bool on) = 0;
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
    // The mouse pointer's point in the form picture; false when it is not
    // over the picture.
    virtual bool PointerOnPicture(float& x, float& y) = 0;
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
        int left = 0, top = 0, width = 0, height = 0;
        int foreColour = 0, backColour = 0;
        int alignment = 0;
        int caret = 0;
        std::string fontFace;
        int fontSize = 0;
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
    void PlaceLiveControl(LiveControl c, int left, int top, int width, int height) override
    {
        Control& k = controls[c];
        k.left = left;
        k.top = top;
        k.width = width;
        if (height >= 0) k.height = height;
        calls.push_back("place " + Name(c) + " " + std::to_string(left) + "," + std::to_string(top) + " " +
                        std::to_string(width) + "x" + std::to_string(k.height));
    }
    void MoveLiveControl(LiveControl c, int left, int top) override
    {
        controls[c].left = left;
        controls[c].top = top;
        calls.push_back("move " + Name(c) + " " + std::to_string(left) + "," + std::to_string(top));
    }
    void SetLiveControlColours(LiveControl c, int fore, int back) override
    {
        controls[c].foreColour = fore;
        controls[c].backColour = back;
    }
    void SetLiveControlFont(LiveControl c, const std::string& face, int size) override
    {
        controls[c].fontFace = face;
        controls[c].fontSize = size;
    }
    void SetEntryBoxMaxLength(LiveControl c, int n) override { controls[c].maxLength = n; }
    void SetEntryBoxAlignment(LiveControl c, int a) override { controls[c].alignment = a; }
    void SetEntryBoxText(LiveControl c, const std::string& text) override
    {
        Control& k = controls[c];
        k.text = k.maxLength > 0 && text.size() > static_cast<size_t>(k.maxLength) ? text.substr(0, k.maxLength) : text;
        calls.push_back("text " + Name(c) + " " + k.text);
    }
    void SetEntryBoxCaret(LiveControl c, int position) override { controls[c].caret = position; }
    void AddPickItem(LiveControl c, const std::string& text, int position) override
    {
        Control& k = controls[c];
        const size_t at = position < 0 || static_cast<size_t>(position) > k.lines.size() ? k.lines.size()
                                                                                         : static_cast<size_t>(position);
        k.lines.insert(k.lines.begin() + static_cast<std::ptrdiff_t>(at), text);
        if (c == LiveControl::MultiPickBox) k.selected.insert(k.selected.begin() + static_cast<std::ptrdiff_t>(at), false);
    }
    void InsertPickItems(LiveControl c, std::span<const std::string> items) override
    {
        Control& k = controls[c];
        k.lines.insert(k.lines.begin(), items.begin(), items.end());
        if (c == LiveControl::MultiPickBox) k.selected.insert(k.selected.begin(), items.size(), false);
        calls.push_back("fill " + Name(c) + " " + std::to_string(items.size()));
    }
    void SetSinglePickListIndex(int index) override
    {
        Control& k = controls[LiveControl::SinglePickBox];
        k.listIndex = index >= 0 && static_cast<size_t>(index) < k.lines.size() ? index : -1;
    }
    void SetMultiPickSelected(int line, bool on) override
    {
        auto& s = controls[LiveControl::MultiPickBox].selected;
        if (line >= 0 && static_cast<size_t>(line) < s.size()) s[static_cast<size_t>(line)] = on;
    }
    void SetMultiPickSelection(const std::vector<bool>& on) override
    {
        auto& s = controls[LiveControl::MultiPickBox].selected;
        for (size_t k = 0; k < s.size(); ++k) s[k] = k < on.size() && on[k];
        calls.push_back("select " + Name(LiveControl::MultiPickBox));
    }
    std::string PickItemText(LiveControl c, int line) override
    {
        const auto& l = controls[c].lines;
        return line >= 0 && static_cast<size_t>(line) < l.size() ? l[static_cast<size_t>(line)] : std::string();
    }
    void ShowLiveControl(LiveControl c) override
    {
        controls[c].visible = true;
        calls.push_back("show " + Name(c));
    }
    void FocusLiveControl(LiveControl c) override
    {
        focus = Name(c);
        calls.push_back("focus " + Name(c));
    }
    bool FormsWindowIsForeground() override { return foreground; }
    void FocusPicture() override
    {
        focus = "PlexaWindow";
        calls.push_back("focus PlexaWindow");
    }
    bool PictureHasFocus() override { return focus == "PlexaWindow"; }
    void SetPictureTabStop(bool on) override { pictureTabStop = on; }
    void SetFormsWindowEnabled(bool on) override { windowEnabled = on; }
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
    bool PointerOnPicture(float& x, float& y) override
    {
        x = pointerX;
        y = pointerY;
        return pointerOnPicture;
    }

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
    bool foreground = true;
    bool pointerOnPicture = false;  // where the pointer is
    float pointerX = 0, pointerY = 0;
    std::string focus;  // the control holding the keyboard ("" none)
    bool pictureTabStop = true;
    bool windowEnabled = true;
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
