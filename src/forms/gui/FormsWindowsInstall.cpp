#include "forms/gui/FormsWindowsInstall.h"

#include "forms/gui/ResourceLoaderWindow.h"
#include "shell/App.h"

namespace mv {

namespace {

// The forms window's widget, when the window that the forms life drives is one.
QWidget* FormsWidget(App& app) { return dynamic_cast<QWidget*>(&app.forms.Life.Window()); }

} // namespace

void InstallFormsLoaderWindow(App& app)
{
    app.forms.Link.SetMakeLoaderWindow([&app]() -> std::unique_ptr<forms::ResourceLoaderPort> {
        auto window = std::make_unique<forms::ResourceLoaderWindow>();
        window->Owner = FormsWidget(app);
        return window;
    });
    // The outer place (caption and frame included), as the progress window
    // is centred over it.
    app.forms.Link.SetFormsWindowPlace([&app] {
        forms::WindowPlace place;
        if (const QWidget* w = FormsWidget(app)) {
            const QRect outer = w->frameGeometry();
            place = {outer.x(), outer.y(), outer.width(), outer.height(), w->isVisible()};
        }
        return place;
    });
}

} // namespace mv
