#pragma once
// Direct access to the selection fields for test and benchmark fixtures that
// build a selection in one step. The program itself changes them only
// through Edit's operations.

#include "edit/Edit.h"

namespace mv {

struct EditTestAccess {
    explicit EditTestAccess(Edit& e)
        : SelectActive(e.selectActive_), SelectStartRow(e.selectStartRow_), SelectStartCol(e.selectStartCol_),
          SelectEndRow(e.selectEndRow_), SelectEndCol(e.selectEndCol_), IgnoreNextClick(e.ignoreNextClick_)
    {
    }
    bool& SelectActive;
    int& SelectStartRow;
    int& SelectStartCol;
    int& SelectEndRow;
    int& SelectEndCol;
    bool& IgnoreNextClick;
};

inline EditTestAccess RawEdit(Edit& e) { return EditTestAccess(e); }

} // namespace mv
