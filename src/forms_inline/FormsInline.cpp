// Entry to and exit from the forms drawn in the terminal window. Nothing in
// the running program switches the mode on.

#include "forms_inline/FormsInline.h"

#include "forms_inline/InlineObjects.h"
#include "forms_inline/InlineScript.h"
#include "forms_inline/DownloaderResourceFetch.h"
#include "forms_inline/SoundPort.h"
#include "display/DisplayMemory.h"
#include "display/Rendering.h"
#include "keyboard/Keyboard.h"
#include "settings/Settings.h"
#include "shell/ProgramFiles.h"

#include <QImage>

#include <algorithm>
#include <fstream>
#include <sstream>

namespace mv {

// Owns the objects, script reader, sound port and resource fetch behind the forms drawn in the
// terminal window, and runs the form script onto the renderer's back picture. buildbackform
// gathers the renderer's measures into a canvas for the script, which calls back to draw marks, to
// ask for the pause state and to tell that a wait has ended. Connect has to come before a build,
// since the links start as null pointers. A rebuild asked for during a wait is only noted, and
// RebuildAfterTheWait carries it out.
FormsInline::FormsInline()
    : objects_(std::make_unique<InlineObjects>()),
      sound_(std::make_unique<RecordingSoundPort>()),
      fetch_(std::make_unique<DownloaderResourceFetch>())
{
    script_ = std::make_unique<InlineScript>(*objects_, inTerminalFormLayout_);
    // The end of a run draws the settled radio buttons, and after the form
    // layout every value.
    script_->SetDrawRadioValues([this] {
        for (int i = 1; i <= objects_->ObjTypeCount()[forms::kRadio]; ++i) DrawRadioValue(i);
    });
    script_->SetDisplayObjValues([this] { DisplayObjValues(); });
    // links_ is read when the callback runs, not here, so it can be installed before Connect.
    script_->SetPauseActive([this] { return links_.keys->PauseActive(); });
    script_->SetWaitEnded([this] { RebuildAfterTheWait(); });
    objects_->Clear();
}

FormsInline::~FormsInline() = default;

void FormsInline::Connect(const Links& links)
{
    links_ = links;
    gates_.Connect(*links_.render, *links_.render, *links_.mem);
}

void FormsInline::SetTerminalView(std::unique_ptr<InlineTerminal> view)
{
    term_ = std::move(view);
}

void FormsInline::SetSoundPort(std::unique_ptr<SoundPort> port)
{
    // A null port leaves the present one in place, because the pause and close methods use sound_
    // without a check.
    if (port) sound_ = std::move(port);
}

void FormsInline::SetResourceFetch(std::unique_ptr<ResourceFetch> fetch)
{
    if (fetch) fetch_ = std::move(fetch);
}

int FormsInline::FormHeight() const
{
    return script_->FormHeight();
}

void FormsInline::PauseButtonChanged(bool paused)
{
    script_->PauseChanged(paused);
    if (paused) {
        if (!inTerminalFormsMode_ || soundPaused_) return;
        sound_->Pause(SoundDevice::Midi);
        sound_->Pause(SoundDevice::Wave);
        soundPaused_ = true;
    } else if (soundPaused_) {
        // Resuming depends on soundPaused_ alone, not on the mode, so sound paused by the button
        // plays on even if the mode was left meanwhile.
        soundPaused_ = false;
        sound_->Resume(SoundDevice::Midi);
        sound_->Resume(SoundDevice::Wave);
    }
}

void FormsInline::CloseSoundDevices()
{
    sound_->Close(SoundDevice::Midi);
    sound_->Close(SoundDevice::Wave);
    // Forgets the pause, so that letting go of the button later does not resume closed devices.
    soundPaused_ = false;
}

void FormsInline::InitPlexaObjects()
{
    Overlay().Reset();
    objects_->Clear();
}

bool FormsInline::RebuildAfterWait()
{
    if (!script_->ScriptWaitActive() && !script_->Waiting()) return false;
    // Several requests during one wait set the same flag and lead to a single rebuild.
    rebuildDue_ = true;
    return true;
}

void FormsInline::RebuildAfterTheWait()
{
    if (!rebuildDue_) return;
    // Taken back before the mode is tested, so a request does not outlive the mode it was made in.
    rebuildDue_ = false;
    if (!inTerminalFormsMode_) return;
    // The size or font changed while the run waited: the form is built anew
    // for it, with the values the user gave the objects meanwhile.
    SaveObjValues();
    // Has to follow SaveObjValues: emptying the objects first would lose the values to be kept.
    InitPlexaObjects();
    links_.render->buildbitmap();
    links_.render->RequestFullRepaint();
    links_.render->CarryOutRepaint();
}

void FormsInline::ExitPlexaMode()
{
    RestoreTerminalAfterForm();
}

int FormsInline::buildbackform()
{
    // A call made while Run is still on the stack ends here, before RebuildAfterWait could note
    // another rebuild.
    if (!inTerminalFormsMode_ || building_) return 0;
    if (RebuildAfterWait()) return 0;  // the run's wait holds the script
    std::ifstream in(links_.files->ProgramPath("cache/form.txt"), std::ios::binary);
    if (!in) return 0;
    std::ostringstream text;
    text << in.rdbuf();
    Rendering& r = *links_.render;
    InlineCanvas c;
    r.EnsureBackPicture();
    c.Back = &r.FormsBackPicture();
    c.FontScale = links_.render->FontScale();
    c.InnerWidth = r.SourceDC().isNull() ? r.BackDC().width() : r.SourceDC().width();
    c.CellHeight = links_.render->CellHeight();
    c.FormBitmapHeight = links_.render->FormBitmapHeight();
    c.MaxRow = links_.mem->MaxRow();
    c.CacheFolder = links_.files->ProgramPath("cache");
    c.Term = term_.get();
    // While a snapshot exists the cursor style comes from it, so the script gets the style from
    // entry and not one set since.
    c.EntryCursorStyle = snapshot_ ? snapshot_->CursorState : links_.cursorShape->CursorShape();
    // Handed over on each run, because either may have been replaced since the last one.
    script_->SetSound(sound_.get());
    script_->SetFetch(fetch_.get());
    building_ = true;
    const int result = script_->Run(text.str(), c);
    building_ = false;
    return result;
}

} // namespace mv
