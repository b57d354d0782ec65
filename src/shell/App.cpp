#include "shell/App.h"


#include "display/InlineFormsPaint.h"
#include "forms/FormCacheFile.h"
#include "forms_inline/InlineGates.h"
namespace mv {

App::App(AppOptions opts)
    : options(std::move(opts)),
      shell(*this),
      mem(platform, options),
      host(*this),
      render(platform),
      keyboard(platform),
      comm(*this),
      settings(*this),
      fkeys(settings),
      edit(*this),
      output(*this),
      forms(*this),
      formsInline(*this)
{
    mem.Connect({.render = render,
                 .host = host,
                 .keys = keyboard,
                 .fkeys = fkeys,
                 .labels = fkeys,
                 .selection = edit,
                 .tabs = edit,
                 .output = output,
                 .files = shell,
                 .line = comm,
                 .charSet = settings});
    render.Connect({.mem = mem,
                    .keys = keyboard,
                    .labels = fkeys,
                    .selection = edit,
                    .tabs = edit,
                    .clicks = edit,
                    .settings = settings,
                    .shellWindow = shell,
                    .hostInput = host.input,
                    .formPicture = formsInline,
                    .runStep = [this](const char* name, const std::function<void()>& step) {
                        return shell.RunStep(name, step);
                    },
                    .makeFormsPaint = [this] { return MakeInlineFormsPaint(*this); },
                    .keepFormValues = [this] { return inline_gates::KeepValuesForRebuild(*this); },
                    .resizeForm = [this] { return forms::PlexaResize(*this); }});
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
