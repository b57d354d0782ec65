#pragma once
// The application object: the state of every subsystem, reached from one place.
// The windowed program has one; tests and tools make as many as they need.

#include "comm/Comm.h"
#include "display/DisplayMemory.h"
#include "display/Rendering.h"
#include "edit/Edit.h"
#include "forms/Forms.h"
#include "forms_inline/FormsInline.h"
#include "host/HostStream.h"
#include "keyboard/FunctionKeys.h"
#include "keyboard/Keyboard.h"
#include "output/Output.h"
#include "platform/Platform.h"
#include "settings/Settings.h"
#include "shell/AppOptions.h"
#include "shell/Shell.h"

#include <string>

namespace mv {

class App {
public:
    explicit App(AppOptions options = {});
    App(const App&) = delete;
    App& operator=(const App&) = delete;

    AppOptions options;
    Platform platform;
    Shell shell;              // 1
    DisplayMemory mem;        // 2
    HostStream host;          // 3
    Rendering render;         // 4
    Keyboard keyboard;        // 5
    Comm comm;                // 6
    Settings settings;        // 7
    FunctionKeys fkeys;       // 8
    Edit edit;                // 9
    Output output;            // 10
    Forms forms;              // 11-14
    FormsInline formsInline;  // 15
    // The inline forms' mouse gates as the edit operations take them.
    // The form cache's resize as the preferences dialog's values take it.
    settings_needs::FormCacheResize settingsFormResize{shell.Files(), host.download, platform};
};

} // namespace mv
