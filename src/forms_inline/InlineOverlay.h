#pragma once
// The overlay controls laid over the terminal window while a form is drawn
// in it: three entry boxes (one per text alignment: 0 left, 1 right,
// 2 centred), the single-pick combo box and the multi-pick list box. The
// terminal view implements this; without a window the recording twin below
// stands in.

#include <algorithm>
#include <string>
#include <vector>

namespace mv {

// Where and how an overlay control is laid over the terminal picture (its
// pixels), and the place it took once set (a control may keep its own height).
struct OverlayPlace {
    int x = 0, y = 0, w = 0, h = 0;
    std::string font;  // the terminal's text face
    int fontSize = 0;  // pixels
    int fore = 0, back = 0;  // colours, red + 256 green + 65536 blue
};

class InlineOverlay {
public:
    // The controls by number: the entry boxes 0-2 (their alignment), then
    // the combo box and the list box.
    static constexpr int kPickControl = 3;
    static constexpr int kListControl = 4;

    virtual ~InlineOverlay() = default;
    // Hidden if shown; nothing else changes.
    virtual void Hide(int control) = 0;
    // Entry box `align` set up with its text and length limit (not shown yet);
    // the place it took.
    virtual OverlayPlace PlaceEntry(int align, const OverlayPlace& place, const std::string& text,
                                    int maxLength) = 0;
    // The combo box emptied, set up, filled with items and current item
    // `current` (-1 none); the place it took. place.h is left to the control.
    virtual OverlayPlace PlacePick(const OverlayPlace& place, const std::vector<std::string>& items,
                                   int current) = 0;
    // The list box emptied, set up and filled, the items at `selected` selected.
    virtual OverlayPlace PlaceList(const OverlayPlace& place, const std::vector<std::string>& items,
                                   const std::vector<int>& selected) = 0;
    // Shown and given the keyboard (an entry box with the caret after its text).
    virtual void Show(int control) = 0;
    // The terminal window holds the keyboard focus.
    virtual bool TerminalHasFocus() const = 0;
    // The terminal window stops being a tab stop while an overlay holds the keys.
    virtual void ReleaseTerminal() = 0;
    virtual std::string EntryText(int align) const = 0;
    virtual void SetEntryText(int align, const std::string& text) = 0;
    virtual bool EntryShown(int align) const = 0;
    // The combo box's text.
    virtual std::string PickText() const = 0;
    virtual bool PickShown() const = 0;
    // The list box's selected items, in list order.
    virtual std::vector<std::string> ListSelection() const = 0;
    virtual bool ListShown() const = 0;
    // The terminal window becomes a tab stop and takes the keyboard.
    virtual void FocusTerminal() = 0;
    // The main window's own key handlers see every key first (true) or not.
    virtual void SetKeyPreview(bool on) = 0;
    // All three hidden, the entry boxes' texts and the lists' items emptied.
    virtual void Reset() = 0;
};

class RecordingOverlay : public InlineOverlay {
public:
    std::string entry[3];
    bool entryShown[3] = {false, false, false};
    std::string pick;
    bool pickShown = false;
    std::vector<std::string> selection;
    bool listShown = false;
    int terminalFocused = 0;
    bool keyPreview = true;
    bool terminalHasFocus = true;
    bool terminalTabStop = true;
    OverlayPlace placed[5];
    std::vector<std::string> items[2];  // the combo box's and the list box's
    int shown = -1;                     // the control last shown
    std::vector<int> hides;             // the controls hidden, in order

    void Hide(int c) override
    {
        if (c >= 0 && c < 3) {
            if (entryShown[c]) hides.push_back(c);
            entryShown[c] = false;
        } else if (c == kPickControl) {
            if (pickShown) hides.push_back(c);
            pickShown = false;
        } else if (c == kListControl) {
            if (listShown) hides.push_back(c);
            listShown = false;
        }
    }
    OverlayPlace PlaceEntry(int a, const OverlayPlace& p, const std::string& t, int maxLength) override
    {
        if (a < 0 || a >= 3) return p;
        entry[a] = maxLength > 0 && static_cast<int>(t.size()) > maxLength ? t.substr(0, maxLength) : t;
        return placed[a] = p;
    }
    OverlayPlace PlacePick(const OverlayPlace& p, const std::vector<std::string>& list, int current) override
    {
        items[0] = list;
        pick = current >= 0 && current < static_cast<int>(list.size()) ? list[current] : std::string();
        placed[kPickControl] = p;
        placed[kPickControl].h = p.fontSize + 8;  // a combo box keeps its own height
        return placed[kPickControl];
    }
    OverlayPlace PlaceList(const OverlayPlace& p, const std::vector<std::string>& list,
                           const std::vector<int>& selected) override
    {
        items[1] = list;
        selection.clear();
        for (int i = 0; i < static_cast<int>(list.size()); ++i)
            if (std::find(selected.begin(), selected.end(), i) != selected.end()) selection.push_back(list[i]);
        return placed[kListControl] = p;
    }
    void Show(int c) override
    {
        if (c >= 0 && c < 3) entryShown[c] = true;
        else if (c == kPickControl) pickShown = true;
        else if (c == kListControl) listShown = true;
        else return;
        shown = c;
        terminalHasFocus = false;
    }
    bool TerminalHasFocus() const override { return terminalHasFocus; }
    void ReleaseTerminal() override { terminalTabStop = false; }

    std::string EntryText(int a) const override { return (a >= 0 && a < 3) ? entry[a] : std::string(); }
    void SetEntryText(int a, const std::string& t) override
    {
        if (a >= 0 && a < 3) entry[a] = t;
    }
    bool EntryShown(int a) const override { return a >= 0 && a < 3 && entryShown[a]; }
    std::string PickText() const override { return pick; }
    bool PickShown() const override { return pickShown; }
    std::vector<std::string> ListSelection() const override { return selection; }
    bool ListShown() const override { return listShown; }
    void FocusTerminal() override
    {
        ++terminalFocused;
        terminalHasFocus = true;
        terminalTabStop = true;
    }
    void SetKeyPreview(bool on) override { keyPreview = on; }
    void Reset() override
    {
        for (int a = 0; a < 3; ++a) entry[a].clear(), entryShown[a] = false;
        pick.clear();
        pickShown = false;
        selection.clear();
        listShown = false;
        ++resets;
    }
    int resets = 0;
};

} // namespace mv
