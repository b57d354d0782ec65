#include "shell/App.h"

namespace mv {

App::App(AppOptions opts)
    : options(std::move(opts)),
      shell(*this),
      mem(*this),
      host(*this),
      render(*this),
      keyboard(*this),
      comm(*this),
      settings(),
      fkeys(*this),
      edit(platform),
      output(*this),
      forms(*this),
      formsInline(*this)
{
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
                  .formPointer = &editFormPointer});
}

} // namespace mv
