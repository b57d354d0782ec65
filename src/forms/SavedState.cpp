// The values, focus and scroll position kept across a rebuild of the form.
//
// Saving copies: the objects stay in place, so a minimised window (saved,
// not yet rebuilt) keeps taking the host's values, and the restore from
// minimised saves those again before the reset. A new form drops the copy.

#include "forms/FormsModel.h"

#include <algorithm>

namespace mv::forms {

namespace {

// Present objects of a kind: within both the count and the array.
template <typename T>
int Present(const std::vector<T>& v, int count)
{
    return std::max(0, std::min(count, static_cast<int>(v.size()) - 1));
}

} // namespace

void FormsModel::SavePlexaState(int Xoffset, int Yoffset)
{
    const bool routines = Routines();
    if (routines)
        Write("enter", "SavePlexaState");

    SavedControlState = SavedControlRecord{};
    FormsWindowPort& w = *window_;
    if (w.LiveControlVisible(LiveControl::EntryBox0)) {
        SavedControlState.Text = w.EntryBoxText(LiveControl::EntryBox0);
        SavedControlState.Open = true;
    } else if (w.LiveControlVisible(LiveControl::EntryBox1)) {
        SavedControlState.Text = w.EntryBoxText(LiveControl::EntryBox1);
        SavedControlState.Open = true;
    } else if (w.LiveControlVisible(LiveControl::SinglePickBox)) {
        SavedControlState.ListIndex = w.SinglePickListIndex();
        SavedControlState.Open = true;
    } else if (w.LiveControlVisible(LiveControl::MultiPickBox)) {
        const int lines = std::max(0, w.MultiPickLineCount());
        SavedControlState.Selected.assign(static_cast<size_t>(lines) + 1, kFalse);
        for (int line = 0; line < lines; ++line)
            SavedControlState.Selected[static_cast<size_t>(line)] =
                w.MultiPickSelected(line) ? kTrue : kFalse;
        SavedControlState.Open = true;
    }

    for (int kind : {kCheck, kEntryBox, kPickList, kRadio, kDisplayField})
        KindSaved[static_cast<size_t>(kind)] = false;

    if (const int n = Present(Check, ObjTypeCount[kCheck]); n >= 1) {
        KindSaved[kCheck] = true;
        SavedCheckValue.assign(static_cast<size_t>(n) + 1, kFalse);
        for (int i = 1; i <= n; ++i)
            SavedCheckValue[static_cast<size_t>(i)] = Check[static_cast<size_t>(i)].Value;
    }
    if (const int n = Present(Cursor, ObjTypeCount[kEntryBox]); n >= 1) {
        KindSaved[kEntryBox] = true;
        SavedEntryText.assign(static_cast<size_t>(n) + 1, std::string());
        for (int i = 1; i <= n; ++i)
            SavedEntryText[static_cast<size_t>(i)] = Cursor[static_cast<size_t>(i)].Text;
    }
    if (const int n = Present(Pick, ObjTypeCount[kPickList]); n >= 1) {
        KindSaved[kPickList] = true;
        SavedPickState.assign(static_cast<size_t>(n) + 1, SavedPickEntry{});
        for (int i = 1; i <= n; ++i) {
            const PickRecord& r = Pick[static_cast<size_t>(i)];
            SavedPickEntry& s = SavedPickState[static_cast<size_t>(i)];
            const int items = std::min(r.Count, static_cast<int>(r.List.size()) - 1);
            if (items > 0) {
                s.Count = items;
                s.List.assign(r.List.begin(), r.List.begin() + items + 1);
            }
            const int sel = std::min(r.SelCount, static_cast<int>(r.SelList.size()) - 1);
            if (sel > 0) {
                s.SelCount = sel;
                s.SelList.assign(r.SelList.begin(), r.SelList.begin() + sel + 1);
            }
        }
    }
    if (const int n = Present(Radio, ObjTypeCount[kRadio]); n >= 1) {
        KindSaved[kRadio] = true;
        SavedRadioValue.assign(static_cast<size_t>(n) + 1, kFalse);
        for (int i = 1; i <= n; ++i)
            SavedRadioValue[static_cast<size_t>(i)] = Radio[static_cast<size_t>(i)].Value;
    }
    if (const int n = Present(DisplayField, ObjTypeCount[kDisplayField]); n >= 1) {
        KindSaved[kDisplayField] = true;
        SavedDisplayText.assign(static_cast<size_t>(n) + 1, std::string());
        for (int i = 1; i <= n; ++i)
            SavedDisplayText[static_cast<size_t>(i)] = DisplayField[static_cast<size_t>(i)].Text;
    }

    for (auto& k : FunctionKey)
        k.clear();
    FunctionObj.fill(0);

    SavedFocusObj = CurFocusObj;
    SavedMouseObj = CurMouseObj;
    SavedTabIndex = TabIndex;
    SavedXoffset = Xoffset;
    SavedYoffset = Yoffset;

    if (routines)
        Write("exit", "SavePlexaState");
}

void FormsModel::RestorePlexaState()
{
    const bool routines = Routines();
    if (routines)
        Write("enter", "RestorePlexaState");

    auto within = [](int present, size_t saved) {
        return std::min(present, static_cast<int>(saved) - 1);
    };
    if (KindSaved[kCheck]) {
        const int n = within(Present(Check, ObjTypeCount[kCheck]), SavedCheckValue.size());
        for (int i = 1; i <= n; ++i)
            Check[static_cast<size_t>(i)].Value = SavedCheckValue[static_cast<size_t>(i)];
        KindSaved[kCheck] = false;
        SavedCheckValue.clear();
    }
    if (KindSaved[kEntryBox]) {
        const int n = within(Present(Cursor, ObjTypeCount[kEntryBox]), SavedEntryText.size());
        for (int i = 1; i <= n; ++i)
            Cursor[static_cast<size_t>(i)].Text = SavedEntryText[static_cast<size_t>(i)];
        KindSaved[kEntryBox] = false;
        SavedEntryText.clear();
    }
    if (KindSaved[kPickList]) {
        const int n = within(Present(Pick, ObjTypeCount[kPickList]), SavedPickState.size());
        for (int i = 1; i <= n; ++i) {
            PickRecord& r = Pick[static_cast<size_t>(i)];
            SavedPickEntry& s = SavedPickState[static_cast<size_t>(i)];
            r.List.assign(2, std::string());
            r.Count = 0;
            if (s.Count > 0 && static_cast<int>(s.List.size()) > s.Count) {
                r.Count = s.Count;
                r.List = std::move(s.List);
            }
            r.SelList.assign(2, std::string());
            r.SelCount = 0;
            if (s.SelCount > 0 && static_cast<int>(s.SelList.size()) > s.SelCount) {
                r.SelCount = s.SelCount;
                r.SelList = std::move(s.SelList);
            }
        }
        KindSaved[kPickList] = false;
        SavedPickState.clear();
    }
    if (KindSaved[kRadio]) {
        const int n = within(Present(Radio, ObjTypeCount[kRadio]), SavedRadioValue.size());
        for (int i = 1; i <= n; ++i)
            Radio[static_cast<size_t>(i)].Value = SavedRadioValue[static_cast<size_t>(i)];
        KindSaved[kRadio] = false;
        SavedRadioValue.clear();
    }
    if (KindSaved[kDisplayField]) {
        const int n =
            within(Present(DisplayField, ObjTypeCount[kDisplayField]), SavedDisplayText.size());
        for (int i = 1; i <= n; ++i)
            DisplayField[static_cast<size_t>(i)].Text = SavedDisplayText[static_cast<size_t>(i)];
        KindSaved[kDisplayField] = false;
        SavedDisplayText.clear();
    }

    // A position the rebuilt list does not hold names no object.
    CurFocusObj = SavedFocusObj <= ObjectCount ? SavedFocusObj : 0;
    CurMouseObj = SavedMouseObj <= ObjectCount ? SavedMouseObj : 0;
    TabIndex = SavedTabIndex;
    OldFocusObj = 0;
    OldMouseObj = 0;
    KindSaved.fill(false);

    if (routines)
        Write("exit", "RestorePlexaState");
}

void FormsModel::DiscardPlexaState()
{
    KindSaved.fill(false);
    SavedCheckValue.clear();
    SavedEntryText.clear();
    SavedPickState.clear();
    SavedRadioValue.clear();
    SavedDisplayText.clear();
    SavedFocusObj = SavedMouseObj = SavedTabIndex = 0;
    SavedXoffset = SavedYoffset = 0;
    SavedControlState = SavedControlRecord{};
}

} // namespace mv::forms
