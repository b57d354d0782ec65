#include "shell/App.h"

namespace mv {

App::App(AppOptions opts)
    : options(std::move(opts)),
      shell(*this),
      mem(*this),
      host(*this),
      render(*this),
      keyboard(*this),
      comm(platform),
      settings(*this),
      fkeys(*this),
      edit(*this),
      output(platform),
      forms(*this),
      formsInline(*this)
{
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
}

} // namespace mv
