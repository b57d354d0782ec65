#pragma once
// Direct access to the focus state of a form's objects for test fixtures
// that put the focus and the mouse where a case starts in one step. The
// program itself changes them only through InlineObjects' operations.

#include "forms_inline/InlineObjects.h"

namespace mv {

struct InlineObjectsTestAccess {
    explicit InlineObjectsTestAccess(InlineObjects& o)
        : TabIndex(o.tabIndex_), OldFocusObj(o.oldFocusObj_), CurMouseObj(o.curMouseObj_)
    {
    }
    int& TabIndex;
    int& OldFocusObj;
    int& CurMouseObj;
};

inline InlineObjectsTestAccess RawInlineObjects(InlineObjects& o) { return InlineObjectsTestAccess(o); }

} // namespace mv
