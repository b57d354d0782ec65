/*
 * Picks the visible window to own a dialog, trying the main or the forms window first as asked;
 * null means neither is visible.
 */
#include "platform/gui/DialogOwner.h"

#include "forms/PlexaPort.h"
#include "shell/WindowPorts.h"

#include <QWidget>

namespace mv {

QWidget* DialogOwner(TerminalWindowPort& mainWindow, forms::PlexaWindowPort& formsWindow, OwnerFirst first)
{
    auto* main = dynamic_cast<QWidget*>(&mainWindow);
    auto* forms = dynamic_cast<QWidget*>(&formsWindow);
    QWidget* const order[2] = {first == OwnerFirst::Main ? main : forms, first == OwnerFirst::Main ? forms : main};
    // A port that is no widget was cast to null and is passed over.
    for (QWidget* w : order)
        if (w && w->isVisible()) return w;
    return nullptr;
}

} // namespace mv
