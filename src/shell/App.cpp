#include "shell/App.h"

#include "forms_inline/InlineGates.h"

namespace mv {

App::App(AppOptions opts)
    : options(std::move(opts)),
      shell(*this),
      mem(*this),
      host(*this),
      render(*this),
      keyboard(platform),
      comm(*this),
      settings(*this),
      fkeys(settings),
      edit(*this),
      output(*this),
      forms(*this),
      formsInline(*this)
{
    keyboard_needs::Links keys;
    keys.keyboard = &keyboard;
    keys.fkeys = &fkeys;
    keys.mem = &mem;
    keys.hostState = &host;
    keys.shellState = &shell;
    keys.line = &comm;
    keys.edit = &edit;
    keys.inlineForm = &formsInline;
    keys.host = &host;
    keys.replies = &host.Replies;
    keys.input = &host.input;
    keys.record = &output;
    keys.view = &render;
    keys.prefs = &settings;
    keys.shell = &shell;
    keys.formFocusKey = [this](const std::string& word) { return inline_gates::FocusKey(*this, word); };
    keys.formArrowKey = [this](const std::string& word) { return inline_gates::ArrowKey(*this, word); };
    keys.formEnterKey = [this] { return inline_gates::EnterKey(*this); };
    keyboard.Connect(keys);
    fkeys.Connect(keys);
}

} // namespace mv
