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
      settings(*this),
      fkeys(*this),
      edit(*this),
      output(*this),
      forms(*this),
      formsInline(*this)
{
}

} // namespace mv
