// The forms subsystem's host link operations, carried out by its FormsLink.

#include "forms/Forms.h"

namespace mv {

void Forms::PlexaPolling() { Link.PlexaPolling(); }
void Forms::XmitFunctionKey(const std::string& KeyAction) { Link.XmitFunctionKey(KeyAction); }
void Forms::XmitOneValue(int ObjIndex, int SecondObjIndex, float X, float Y)
{
    Link.XmitOneValue(ObjIndex, SecondObjIndex, X, Y);
}
void Forms::xmitchar(const std::string& text, bool AllowAutoLF) { Link.xmitchar(text, AllowAutoLF); }

} // namespace mv
