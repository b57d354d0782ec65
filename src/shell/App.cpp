#include "shell/App.h"

#include "display/InlineTerminalView.h"
#include "forms_inline/InlineScript.h"

namespace mv {

App::App(AppOptions opts)
    : options(std::move(opts)),
      shell(*this, platform, options),
      mem(*this),
      host(*this),
      render(*this),
      keyboard(*this),
      comm(*this),
      settings(*this),
      fkeys(*this),
      edit(*this),
      output(*this),
      forms(*this)
{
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
}

} // namespace mv
