#pragma once
// The overlay controls laid over the terminal window while a form is drawn
// in it: three entry boxes (one per text alignment: 0 left, 1 right,
// 2 centred), the single-pick combo box and the multi-pick list box. The
// terminal view implements this; without a window the recording twin below
// stands in.

#include <string>
#include <vector>

namespace mv {

class InlineOverlay {
public:
    virtual ~InlineOverlay() = default;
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
    void FocusTerminal() override { ++terminalFocused; }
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
