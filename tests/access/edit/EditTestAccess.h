#pragma once
// Direct access to the selection and find fields for test and benchmark
// fixtures that build a state in one step. The program itself changes them
// only through Edit's operations.

#include "edit/Edit.h"
#include "platform/FixtureAccess.h"

namespace mv {

struct EditTestAccess : FixtureAccess<Edit> {
    bool& SelectActive = owner.selectActive_;
    int& SelectStartRow = owner.selectStartRow_;
    int& SelectStartCol = owner.selectStartCol_;
    int& SelectEndRow = owner.selectEndRow_;
    int& SelectEndCol = owner.selectEndCol_;
    bool& IgnoreNextClick = owner.ignoreNextClick_;
    int& SelectDirection = owner.selectDirection_;
    int& SelectBlockMode = owner.selectBlockMode_;
    bool& SelectMouseDown = owner.selectMouseDown_;
    std::string& FindWhatText = owner.findWhatText_;
    std::string& ReplaceWithText = owner.replaceWithText_;
    float& RulerColumnPitch = owner.rulerColumnPitch_;
};

inline EditTestAccess RawEdit(Edit& e) { return FixtureView<EditTestAccess>(e); }

} // namespace mv
