#pragma once
// Keys and mouse of the forms window: the window's event handlers hand their
// events here. Key codes are Qt::Key values, Shift the Qt keyboard modifiers,
// points in pixels of the visible form area.

namespace mv::forms {

class FormsModel;
class FormScript;
class RedrawEngine;

class FormsInput {
public:
    FormsInput(FormsModel& model, FormScript& picture, RedrawEngine& redraw)
        : m_(model), picture_(picture), redraw_(redraw)
    {
    }

    // The window and its picture. true: the key was taken.
    bool Form_KeyDown(int KeyCode, int Shift);
    bool Form_KeyUp(int KeyCode, int Shift);
    bool PlexaWindow_KeyDown(int KeyCode, int Shift);
    bool PlexaWindow_KeyPress(int KeyAscii);
    void PlexaWindow_MouseDown(int Button, int Shift, float X, float Y);
    void PlexaWindow_MouseMove(int Button, int Shift, float X, float Y);
    void PlexaWindow_MouseUp(int Button, int Shift, float X, float Y);
    // The live controls (Index: the entry box, 0 one line, 1 several).
    bool EntryBox_KeyDown(int Index, int KeyCode, int Shift);
    bool EntryBox_KeyPress(int Index, int KeyAscii);
    bool SinglePickBox_KeyDown(int KeyCode, int Shift);
    bool MultiPickBox_KeyDown(int KeyCode, int Shift);

private:
    FormsModel& m_;
    FormScript& picture_;
    RedrawEngine& redraw_;
};

} // namespace mv::forms
