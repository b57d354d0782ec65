#include "platform/gui/DialogOwner.h"

#include "shell/App.h"

#include <QWidget>

namespace mv {

QWidget* DialogOwner(App& app, OwnerFirst first)
{
    auto* main = dynamic_cast<QWidget*>(&app.shell.Window());
    auto* forms = dynamic_cast<QWidget*>(&app.forms.Life.Window());
    QWidget* const order[2] = {first == OwnerFirst::Main ? main : forms, first == OwnerFirst::Main ? forms : main};
    for (QWidget* w : order)
        if (w && w->isVisible()) return w;
    return nullptr;
}

} // namespace mv
