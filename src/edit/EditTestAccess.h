#pragma once
// Direct access to the selection and find fields for test and benchmark
// fixtures that build a state in one step. The program itself changes them
// only through Edit's operations.

#include "edit/Edit.h"

namespace mv {

struct EditTestAccess {
    explicit EditTestAccess(Edit& e)
        : SelectActive(e.selectActive_), SelectStartRow(e.selectStartRow_), SelectStartCol(e.selectStartCol_),
          SelectEndRow(e.selectEndRow_), SelectEndCol(e.selectEndCol_), IgnoreNextClick(e.ignoreNextClick_),
          SelectDirection(e.selectDirection_), SelectBlockMode(e.selectBlockMode_), SelectMouseDown(e.selectMouseDown_),
          FindWhatText(e.findWhatText_), ReplaceWithText(e.replaceWithText_), RulerColumnPitch(e.rulerColumnPitch_)
    {
    }
    bool& SelectActive;
    int& SelectStartRow;
    int& SelectStartCol;
    int& SelectEndRow;
    int& SelectEndCol;
    bool& IgnoreNextClick;
    int& SelectDirection;
    int& SelectBlockMode;
    bool& SelectMouseDown;
    std::string& FindWhatText;
    std::string& ReplaceWithText;
    float& RulerColumnPitch;
};

inline EditTestAccess RawEdit(Edit& e) { return EditTestAccess(e); }

} // namespace mv
