#include "shell/App.h"


#include "display/InlineFormsPaint.h"
#include "display/InlineTerminalView.h"
#include "forms/FormCacheFile.h"
#include "forms_inline/InlineGates.h"
#include "forms_inline/InlineScript.h"
namespace mv {

App::App(AppOptions opts)
    : options(std::move(opts)),
      shell(*this, platform, options),
      mem(platform, options),
      host(platform),
      render(platform),
      keyboard(platform),
      comm(platform),
      settings(),
      fkeys(settings),
      edit(platform),
      output(platform),
      forms(*this)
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
                    .keepFormValues = [this] { return formsInline.Gates().KeepValuesForRebuild(); },
                    .resizeForm = [this] { return forms::PlexaResize(shell, host.download, platform); }});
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
    keys.formFocusKey = [this](const std::string& word) { return formsInline.Gates().FocusKey(word); };
    keys.formArrowKey = [this](const std::string& word) { return formsInline.Gates().ArrowKey(word); };
    keys.formEnterKey = [this] { return formsInline.Gates().EnterKey(); };
    keyboard.Connect(keys);
    fkeys.Connect(keys);
    shell.Connect({.keys = &keyboard,
                   .click = &edit,
                   .screen = &render,
                   .keyColours = &fkeys,
                   .trace = &output,
                   .hostState = &host,
                   .formsLog = &forms.DebugLog});
    forms.Life.Connect({.twips = &render,
                        .shell = &shell,
                        .download = &host.download,
                        .reading = &host.reading,
                        .notice = &host.input,
                        .poll = &host,
                        .link = &comm});
    formsInline.Connect({.files = &shell,
                         .errors = &shell,
                         .menu = &shell,
                         .paint = &render,
                         .geometry = &render,
                         .picture = &render,
                         .layout = &render,
                         .text = &mem,
                         .memReset = &mem,
                         .memState = &mem,
                         .keys = &keyboard,
                         .fkeys = &fkeys,
                         .cursorShape = &settings,
                         .selection = &edit,
                         .download = &host.download,
                         .replies = &host.Replies,
                         .link = &comm,
                         .trace = &output});
    formsInline.SetTerminalView(MakeInlineTerminalView(*this));
    host.Connect({.mem = &mem,
                  .memState = &mem,
                  .keys = &keyboard,
                  .editKeys = &keyboard,
                  .modes = &fkeys,
                  .userKeys = &fkeys,
                  .blockReplies = &fkeys,
                  .tabs = &edit,
                  .settings = &settings,
                  .painter = &render,
                  .sizing = &render,
                  .trace = &output,
                  .records = &output,
                  .printer = &output,
                  .linkOut = &comm,
                  .linkIn = &comm,
                  .line = &comm,
                  .files = &shell,
                  .steps = &shell,
                  .shellState = &shell,
                  .forms = &forms,
                  .formsState = &forms,
                  .formsTick = &forms.Life,
                  .formsPoll = &forms.Link,
                  .formRun = &forms.Script,
                  .inlineForms = &formsInline});
    comm.Connect({.input = &host.input,
                  .poll = &host,
                  .display = &render,
                  .window = &shell,
                  .ports = &shell,
                  .files = &shell,
                  .trace = &output,
                  .paste = &edit,
                  .extendChar = &keyboard,
                  .remoteKey = &fkeys,
                  .forms = &forms,
                  .charSet = &settings,
                  .cancel = &settings,
                  .shellState = &shell,
                  .memState = &mem,
                  .hostState = &host});
    output.Connect({.files = &shell,
                    .debugMenu = &shell,
                    .keyLabels = &fkeys,
                    .choices = &settings,
                    .picture = &render,
                    .marks = &mem,
                    .selection = &edit,
                    .keyboard = &keyboard,
                    .transmit = &comm,
                    .local = &host.input,
                    .shellState = &shell,
                    .memState = &mem});
    settings.Connect({.connection = &comm,
                      .lineWidth = &mem,
                      .memState = &mem,
                      .folders = &shell,
                      .errors = &shell,
                      .mainWindow = &shell,
                      .keys = &keyboard,
                      .keySets = &fkeys,
                      .screen = &render,
                      .inlineForms = &formsInline,
                      .formResize = &settingsFormResize,
                      .hostConfig = &host,
                      .keyboardConfig = &keyboard,
                      .keySetConfig = &fkeys,
                      .tabConfig = &edit});
    edit.Connect({.mem = &mem,
                  .picture = &render,
                  .keys = &keyboard,
                  .editKeys = &keyboard,
                  .fields = &fkeys,
                  .charset = &settings,
                  .dialog = &settings,
                  .link = &comm,
                  .local = &host.input,
                  .receive = &host,
                  .handshake = &host.Replies,
                  .folders = &shell,
                  .formPointer = &formsInline.Gates()});
}

} // namespace mv
