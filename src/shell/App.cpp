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
      keyboard(*this),
      comm(*this),
      settings(*this),
      fkeys(*this),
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
}

} // namespace mv
