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
    const RoutineLines routine(*this, "SavePlexaState");
    savedControlState_ = SavedControlRecord{};
    FormsWindowPort& w = *window_;
    if (w.LiveControlVisible(LiveControl::EntryBox0)) {
        savedControlState_.Text = w.EntryBoxText(LiveControl::EntryBox0);
        savedControlState_.Open = true;
    } else if (w.LiveControlVisible(LiveControl::EntryBox1)) {
        savedControlState_.Text = w.EntryBoxText(LiveControl::EntryBox1);
        savedControlState_.Open = true;
    } else if (w.LiveControlVisible(LiveControl::SinglePickBox)) {
        savedControlState_.ListIndex = w.SinglePickListIndex();
        savedControlState_.Open = true;
    } else if (w.LiveControlVisible(LiveControl::MultiPickBox)) {
        const int lines = std::max(0, w.MultiPickLineCount());
        savedControlState_.Selected.assign(static_cast<size_t>(lines) + 1, kFalse);
        for (int line = 0; line < lines; ++line)
            savedControlState_.Selected[static_cast<size_t>(line)] =
                w.MultiPickSelected(line) ? kTrue : kFalse;
        savedControlState_.Open = true;
    }

    for (int kind : {kCheck, kEntryBox, kPickList, kRadio, kDisplayField})
        kindSaved_[static_cast<size_t>(kind)] = false;

    if (const int n = Present(check_, objTypeCount_[kCheck]); n >= 1) {
        kindSaved_[kCheck] = true;
        savedCheckValue_.assign(static_cast<size_t>(n) + 1, kFalse);
        for (int i = 1; i <= n; ++i)
            savedCheckValue_[static_cast<size_t>(i)] = check_[static_cast<size_t>(i)].Value;
    }
    if (const int n = Present(cursor_, objTypeCount_[kEntryBox]); n >= 1) {
        kindSaved_[kEntryBox] = true;
        savedEntryText_.assign(static_cast<size_t>(n) + 1, std::string());
        for (int i = 1; i <= n; ++i)
            savedEntryText_[static_cast<size_t>(i)] = cursor_[static_cast<size_t>(i)].Text;
    }
    if (const int n = Present(pick_, objTypeCount_[kPickList]); n >= 1) {
        kindSaved_[kPickList] = true;
        savedPickState_.assign(static_cast<size_t>(n) + 1, SavedPickEntry{});
        for (int i = 1; i <= n; ++i) {
            const PickRecord& r = pick_[static_cast<size_t>(i)];
            SavedPickEntry& s = savedPickState_[static_cast<size_t>(i)];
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
    if (const int n = Present(radio_, objTypeCount_[kRadio]); n >= 1) {
        kindSaved_[kRadio] = true;
        savedRadioValue_.assign(static_cast<size_t>(n) + 1, kFalse);
        for (int i = 1; i <= n; ++i)
            savedRadioValue_[static_cast<size_t>(i)] = radio_[static_cast<size_t>(i)].Value;
    }
    if (const int n = Present(displayField_, objTypeCount_[kDisplayField]); n >= 1) {
        kindSaved_[kDisplayField] = true;
        savedDisplayText_.assign(static_cast<size_t>(n) + 1, std::string());
        for (int i = 1; i <= n; ++i)
            savedDisplayText_[static_cast<size_t>(i)] = displayField_[static_cast<size_t>(i)].Text;
    }

    for (auto& k : functionKey_)
        k.clear();
    functionObj_.fill(0);

    savedFocusObj_ = curFocusObj_;
    savedMouseObj_ = curMouseObj_;
    savedTabIndex_ = tabIndex_;
    savedXoffset_ = Xoffset;
    savedYoffset_ = Yoffset;
}

void FormsModel::RestorePlexaState()
{
    const RoutineLines routine(*this, "RestorePlexaState");
    auto within = [](int present, size_t saved) {
        return std::min(present, static_cast<int>(saved) - 1);
    };
    if (kindSaved_[kCheck]) {
        const int n = within(Present(check_, objTypeCount_[kCheck]), savedCheckValue_.size());
        for (int i = 1; i <= n; ++i)
            check_[static_cast<size_t>(i)].Value = savedCheckValue_[static_cast<size_t>(i)];
        kindSaved_[kCheck] = false;
        savedCheckValue_.clear();
    }
    if (kindSaved_[kEntryBox]) {
        const int n = within(Present(cursor_, objTypeCount_[kEntryBox]), savedEntryText_.size());
        for (int i = 1; i <= n; ++i)
            cursor_[static_cast<size_t>(i)].Text = savedEntryText_[static_cast<size_t>(i)];
        kindSaved_[kEntryBox] = false;
        savedEntryText_.clear();
    }
    if (kindSaved_[kPickList]) {
        const int n = within(Present(pick_, objTypeCount_[kPickList]), savedPickState_.size());
        for (int i = 1; i <= n; ++i) {
            PickRecord& r = pick_[static_cast<size_t>(i)];
            SavedPickEntry& s = savedPickState_[static_cast<size_t>(i)];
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
        kindSaved_[kPickList] = false;
        savedPickState_.clear();
    }
    if (kindSaved_[kRadio]) {
        const int n = within(Present(radio_, objTypeCount_[kRadio]), savedRadioValue_.size());
        for (int i = 1; i <= n; ++i)
            radio_[static_cast<size_t>(i)].Value = savedRadioValue_[static_cast<size_t>(i)];
        kindSaved_[kRadio] = false;
        savedRadioValue_.clear();
    }
    if (kindSaved_[kDisplayField]) {
        const int n =
            within(Present(displayField_, objTypeCount_[kDisplayField]), savedDisplayText_.size());
        for (int i = 1; i <= n; ++i)
            displayField_[static_cast<size_t>(i)].Text = savedDisplayText_[static_cast<size_t>(i)];
        kindSaved_[kDisplayField] = false;
        savedDisplayText_.clear();
    }

    // A position the rebuilt list does not hold names no object.
    curFocusObj_ = savedFocusObj_ <= objectCount_ ? savedFocusObj_ : 0;
    curMouseObj_ = savedMouseObj_ <= objectCount_ ? savedMouseObj_ : 0;
    tabIndex_ = savedTabIndex_;
    oldFocusObj_ = 0;
    oldMouseObj_ = 0;
    kindSaved_.fill(false);
}

void FormsModel::DiscardPlexaState()
{
    kindSaved_.fill(false);
    savedCheckValue_.clear();
    savedEntryText_.clear();
    savedPickState_.clear();
    savedRadioValue_.clear();
    savedDisplayText_.clear();
    savedFocusObj_ = savedMouseObj_ = savedTabIndex_ = 0;
    savedXoffset_ = savedYoffset_ = 0;
    savedControlState_ = SavedControlRecord{};
}

} // namespace mv::forms
