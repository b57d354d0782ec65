// Least forms of the forms window's key and mouse handling until it is
// built: no key is taken and the mouse does nothing.

#include "forms/FormsInput.h"

namespace mv::forms {

bool FormsInput::Form_KeyDown(int, int) { return false; }
bool FormsInput::Form_KeyUp(int, int) { return false; }
bool FormsInput::PlexaWindow_KeyDown(int, int) { return false; }
bool FormsInput::PlexaWindow_KeyPress(int) { return false; }
void FormsInput::PlexaWindow_MouseDown(int, int, float, float) {}
void FormsInput::PlexaWindow_MouseMove(int, int, float, float) {}
void FormsInput::PlexaWindow_MouseUp(int, int, float, float) {}
bool FormsInput::EntryBox_KeyDown(int, int, int) { return false; }
bool FormsInput::EntryBox_KeyPress(int, int) { return false; }
bool FormsInput::SinglePickBox_KeyDown(int, int) { return false; }
bool FormsInput::MultiPickBox_KeyDown(int, int) { return false; }

} // namespace mv::forms
