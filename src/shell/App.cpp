/*
 * Builds the program's subsystems as members of one App object and then ties them to each other.
 * The constructor first creates every member, then calls the Connect helpers, which hand each
 * subsystem the addresses of the others it works with. These links point at members of the same
 * App and keep nothing alive, so they hold just as long as that object does. Some form operations
 * go in as lambdas instead, which look up their target at the moment of use. Until its own Connect
 * has run, a subsystem lacks these links.
 */
#include "shell/App.h"


#include "display/InlineFormsPaint.h"
#include "display/InlineTerminalView.h"
#include "forms/FormCacheFile.h"
#include "forms_inline/InlineGates.h"
#include "forms_inline/InlineScript.h"
namespace mv {

namespace {

// What the terminal window's side of a form drawn in it works on.
InlineViewLinks InlineViews(App& a)
{
    // Used for the terminal view set once at start-up and again each time the painter asks for a
    // forms paint, so both work on the same members of the App.
    return {.render = a.render,
            .mem = a.mem,
            .form = a.formsInline,
            .settings = a.settings,
            .keyRow = a.fkeys,
            .systemMenu = a.shell};
}

// Display memory and the painter.
void ConnectDisplay(App& a)
{
    // One object can fill several roles: edit supplies both the selection and the tabs. Designated
    // initialisers must keep the declaration order of the struct's fields, so a new link goes in
    // at the place its field has there. A pointer field left out becomes null unless the struct
    // gives it a default.
    a.mem.Connect({.render = &a.render,
                 .host = &a.host,
                 .keys = &a.keyboard,
                 .fkeys = &a.fkeys,
                 .selection = &a.edit,
                 .tabs = &a.edit,
                 .output = &a.output,
                 .files = &a.shell.Files(),
                 .line = &a.comm,
                 .charSet = &a.settings,
                 .outbox = &a.host.outbox});
    // The callbacks capture a, which is itself a reference to the App, so they stay valid after
    // this function has returned, for as long as the App lives.
    a.render.Connect({.mem = &a.mem,
                    .keys = &a.keyboard,
                    .labels = &a.fkeys,
                    .selection = &a.edit,
                    .tabs = &a.edit,
                    .clicks = &a.edit,
                    .settings = &a.settings,
                    .shellWindow = &a.shell,
                    .hostInput = &a.host.input,
                    .formPicture = &a.formsInline,
                    .runStep = [&a](const char* name, const std::function<void()>& step) {
                        // A painting step that throws is caught in RunStep and comes back as
                        // false, so the painter can go on with its other steps.
                        return a.shell.Errors().RunStep(name, step);
                    },
                    .makeFormsPaint = [&a] { return MakeInlineFormsPaint(InlineViews(a)); },
                    .keepFormValues = [&a] { return a.formsInline.Gates().KeepValuesForRebuild(); },
                    .resizeForm = [&a] { return forms::PlexaResize(a.shell.Files(), a.host.download, a.platform); },
                    .heartbeatWanted = [&a] { a.host.reading.Wake(); }});
}

// The keyboard and the function keys (one set of collaborators for both).
void ConnectKeyboard(App& a)
{
    // Filled once and passed to both Connect calls, so a link added here reaches the keyboard and
    // the function keys alike. Each of the two also finds its own address in the set.
    keyboard_needs::Links keys;
    keys.keyboard = &a.keyboard;
    keys.fkeys = &a.fkeys;
    keys.mem = &a.mem;
    keys.shell = &a.shell;
    keys.line = &a.comm;
    keys.edit = &a.edit;
    keys.inlineForm = &a.formsInline;
    keys.host = &a.host;
    keys.replies = &a.host.Replies;
    keys.input = &a.host.input;
    keys.record = &a.output;
    keys.view = &a.render;
    keys.prefs = &a.settings;
    // Gates() is called at each use, not once here, and its answer goes back to the caller
    // unchanged. The same holds for the arrow and Enter callbacks.
    keys.formFocusKey = [&a](const std::string& word) { return a.formsInline.Gates().FocusKey(word); };
    keys.formArrowKey = [&a](const std::string& word) { return a.formsInline.Gates().ArrowKey(word); };
    keys.formEnterKey = [&a] { return a.formsInline.Gates().EnterKey(); };
    a.keyboard.Connect(keys);
    a.fkeys.Connect(keys);
}

// The shell, the forms window's life and the forms drawn in the terminal window.
void ConnectShellAndForms(App& a)
{
    a.shell.Connect({.keys = &a.keyboard,
                   .click = &a.edit,
                   .screen = &a.render,
                   .keyColours = &a.fkeys,
                   .trace = &a.output,
                   .hostState = &a.host,
                   .formsLog = &a.forms.DebugLog});
    a.forms.Life.Connect({.twips = &a.render,
                        .shell = &a.shell,
                        .download = &a.host.download,
                        .reading = &a.host.reading,
                        .poll = &a.host,
                        .link = &a.comm});
    // These host parts are positional arguments, so their order matters; the calls around this one
    // name each link.
    a.forms.ConnectHost(a.host.input, a.host.download, a.host.reading);
    a.forms.Link.Connect({.input = &a.host.input,
                        .download = &a.host.download,
                        .replies = &a.host.Replies,
                        .reading = &a.host.reading,
                        .comm = &a.comm,
                        .shell = &a.shell,
                        .trace = &a.output,
                        .settings = &a.settings});
    // Files() and Errors() are called now and the addresses of their results passed on, so both
    // must return references to objects that outlast the links.
    a.formsInline.Connect({.files = &a.shell.Files(),
                         .errors = &a.shell.Errors(),
                         .menu = &a.shell,
                         .render = &a.render,
                         .mem = &a.mem,
                         .keys = &a.keyboard,
                         .fkeys = &a.fkeys,
                         .cursorShape = &a.settings,
                         .selection = &a.edit,
                         .download = &a.host.download,
                         .replies = &a.host.Replies,
                         .link = &a.comm,
                         .trace = &a.output});
    // Comes after Connect, so the inline forms already have their links when the view arrives.
    a.formsInline.SetTerminalView(MakeInlineTerminalView(InlineViews(a)));
}

// The host stream and its parts.
void ConnectHost(App& a)
{
    // Several objects appear under more than one name, each for a different role: comm is linkOut,
    // linkIn and line, while fkeys is modes, userKeys and blockReplies. Replacing such an object
    // means going through all its roles.
    a.host.Connect({.mem = &a.mem,
                  .memState = &a.mem,
                  .keys = &a.keyboard,
                  .editKeys = &a.keyboard,
                  .modes = &a.fkeys,
                  .userKeys = &a.fkeys,
                  .blockReplies = &a.fkeys,
                  .tabs = &a.edit,
                  .settings = &a.settings,
                  .painter = &a.render,
                  .sizing = &a.render,
                  .trace = &a.output,
                  .records = &a.output,
                  .printer = &a.output,
                  .linkOut = &a.comm,
                  .linkIn = &a.comm,
                  .line = &a.comm,
                  .files = &a.shell.Files(),
                  .steps = &a.shell,
                  .script = &a.shell,
                  .forms = &a.forms,
                  .formsState = &a.forms,
                  .formsTick = &a.forms.Life,
                  .formRun = &a.forms.Script,
                  .inlineForms = &a.formsInline});
}

// The link and the output (logging, printing, record mode, trace).
void ConnectCommAndOutput(App& a)
{
    // The host was given comm in ConnectHost, and comm is given the host here. Two objects that
    // need each other cannot both receive the other finished in a constructor, which is why
    // linking is a separate step.
    a.comm.Connect({.input = &a.host.input,
                  .host = &a.host,
                  .display = &a.render,
                  .shell = &a.shell,
                  .files = &a.shell.Files(),
                  .trace = &a.output,
                  .paste = &a.edit,
                  .extendChar = &a.keyboard,
                  .remoteKey = &a.fkeys,
                  .forms = &a.forms,
                  .settings = &a.settings,
                  .mem = &a.mem});
    a.output.Connect({.shell = &a.shell,
                    .keyLabels = &a.fkeys,
                    .choices = &a.settings,
                    .picture = &a.render,
                    .mem = &a.mem,
                    .selection = &a.edit,
                    .keyboard = &a.keyboard,
                    .transmit = &a.comm,
                    .local = &a.host.input});
}

// The settings and the editing operations.
void ConnectSettingsAndEdit(App& a)
{
    // formResize points at the App member declared last. Members are destroyed in reverse order,
    // so it goes before the shell, the host and the platform it was built from.
    a.settings.Connect({.connection = &a.comm,
                      .mem = &a.mem,
                      .folders = &a.shell.Files(),
                      .errors = &a.shell.Errors(),
                      .mainWindow = &a.shell,
                      .keyboard = &a.keyboard,
                      .fkeys = &a.fkeys,
                      .screen = &a.render,
                      .inlineForms = &a.formsInline,
                      .formResize = &a.settingsFormResize,
                      .hostConfig = &a.host,
                      .tabConfig = &a.edit});
    // formPointer takes the address of the gates once, unlike the keyboard's lambdas, so that
    // object has to stay in place for as long as edit may use it.
    a.edit.Connect({.mem = &a.mem,
                  .picture = &a.render,
                  .keyboard = &a.keyboard,
                  .fields = &a.fkeys,
                  .settings = &a.settings,
                  .link = &a.comm,
                  .local = &a.host.input,
                  .receive = &a.host,
                  .handshake = &a.host.Replies,
                  .folders = &a.shell.Files(),
                  .formPointer = &a.formsInline.Gates()});
}

} // namespace

// Members are built in the order App.h declares them, whatever the order of this list, and some
// depend on it: shell takes platform and options, fkeys takes settings, forms takes shell. The
// shell receives *this while the later members do not exist yet, so its constructor may keep the
// reference but must not use them. It is given the options member because opts has already been
// moved from.
App::App(AppOptions opts)
    : options(std::move(opts)),
      shell(*this, platform, options),
      mem(platform, options.memoryRows),
      host(platform),
      render(platform),
      keyboard(platform),
      comm(platform),
      settings(),
      fkeys(settings),
      edit(platform),
      output(platform),
      forms(shell, platform)
{
    // Every member exists now: each subsystem is handed its collaborators.
    ConnectDisplay(*this);
    ConnectKeyboard(*this);
    ConnectShellAndForms(*this);
    ConnectHost(*this);
    ConnectCommAndOutput(*this);
    // Runs after ConnectShellAndForms, so Gates() is asked of inline forms that are already
    // connected.
    ConnectSettingsAndEdit(*this);
}

} // namespace mv
