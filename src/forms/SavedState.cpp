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

// Copies one field of each present object of a kind into saved (from index
// 1, like the objects); false, saved untouched, when none is present.
template <typename Record, typename Field, typename Value>
bool SaveField(const std::vector<Record>& objs, int count, Field field, std::vector<Value>& saved)
{
    const int n = Present(objs, count);
    if (n < 1) return false;
    saved.assign(static_cast<size_t>(n) + 1, Value{});
    for (int i = 1; i <= n; ++i)
        saved[static_cast<size_t>(i)] = objs[static_cast<size_t>(i)].*field;
    return true;
}

// Puts a saved field back into the objects both the copy and the rebuilt
// form hold, then drops the copy.
template <typename Record, typename Field, typename Value>
void RestoreField(std::vector<Record>& objs, int count, Field field, std::vector<Value>& saved)
{
    const int n = std::min(Present(objs, count), static_cast<int>(saved.size()) - 1);
    for (int i = 1; i <= n; ++i)
        objs[static_cast<size_t>(i)].*field = saved[static_cast<size_t>(i)];
    saved.clear();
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

    if (SaveField(check_, objTypeCount_[kCheck], &CheckRecord::Value, savedCheckValue_)) kindSaved_[kCheck] = true;
    if (SaveField(cursor_, objTypeCount_[kEntryBox], &CursorRecord::Text, savedEntryText_))
        kindSaved_[kEntryBox] = true;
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
    if (SaveField(radio_, objTypeCount_[kRadio], &RadioRecord::Value, savedRadioValue_)) kindSaved_[kRadio] = true;
    if (SaveField(displayField_, objTypeCount_[kDisplayField], &DisplayFieldRecord::Text, savedDisplayText_))
        kindSaved_[kDisplayField] = true;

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
    if (kindSaved_[kCheck]) RestoreField(check_, objTypeCount_[kCheck], &CheckRecord::Value, savedCheckValue_);
    if (kindSaved_[kEntryBox]) RestoreField(cursor_, objTypeCount_[kEntryBox], &CursorRecord::Text, savedEntryText_);
    if (kindSaved_[kPickList]) {
        const int n =
            std::min(Present(pick_, objTypeCount_[kPickList]), static_cast<int>(savedPickState_.size()) - 1);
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
    if (kindSaved_[kRadio]) RestoreField(radio_, objTypeCount_[kRadio], &RadioRecord::Value, savedRadioValue_);
    if (kindSaved_[kDisplayField])
        RestoreField(displayField_, objTypeCount_[kDisplayField], &DisplayFieldRecord::Text, savedDisplayText_);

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
