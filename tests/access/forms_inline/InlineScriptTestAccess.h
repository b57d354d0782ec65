#pragma once
// Direct access to a script run's form height and mark for test fixtures
// that start a case from a form of a given height or a mark at a given
// clock. The program itself changes them only by running script lines.

#include "forms_inline/InlineScript.h"

namespace mv {

struct InlineScriptTestAccess {
    explicit InlineScriptTestAccess(InlineScript& s) : FormHeight(s.formHeight_), MarkTick(s.markTick_) {}
    int& FormHeight;
    std::int64_t& MarkTick;
};

inline InlineScriptTestAccess RawInlineScript(InlineScript& s) { return InlineScriptTestAccess(s); }

} // namespace mv
