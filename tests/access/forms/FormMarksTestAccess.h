#pragma once
// Direct access to the scroll bars and the covered rectangle of the forms
// window's marks, for test fixtures that scroll from a given state in one
// step. The program itself changes them only through FormMarks' steps.

#include "forms/FormMarks.h"

namespace mv::forms {

struct FormMarksTestAccess {
    explicit FormMarksTestAccess(FormMarks& m)
        : VerticalScroll(m.verticalScroll_), HorizontalScroll(m.horizontalScroll_), ObjRect(m.objRect_)
    {
    }
    ScrollBarValues& VerticalScroll;
    ScrollBarValues& HorizontalScroll;
    PixelRect& ObjRect;
};

inline FormMarksTestAccess RawMarks(FormMarks& m) { return FormMarksTestAccess(m); }

} // namespace mv::forms
