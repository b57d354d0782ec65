#include "shell/App.h"

namespace mv {

App::App(AppOptions opts)
    : options(std::move(opts)),
      shell(*this),
      mem(*this),
      host(platform),
      render(*this),
      keyboard(*this),
      comm(*this),
      settings(*this),
      fkeys(*this),
      edit(*this),
      output(*this),
      forms(*this),
      formsInline(*this)
{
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
}

} // namespace mv
