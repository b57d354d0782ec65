#include "forms/gui/FormsWindowsInstall.h"

#include "forms/gui/ResourceLoaderWindow.h"
#include "shell/App.h"

namespace mv {

void InstallFormsLoaderWindow(App& app)
{
    app.forms.Link.MakeLoaderWindow = [] { return std::make_unique<forms::ResourceLoaderWindow>(); };
}

} // namespace mv
