// Least form of the main window's unload step until the main window's exit
// is built: the refusal while a host forms application runs, the settings
// saved, the program ended.

#include "shell/App.h"

namespace mv {

void Shell::Form_Unload(int& Cancel)
{
    if (app_.host.HostFormsAppActive) {
        Cancel = -1;
        app_.platform.messageBox("Improper Exit Warning",
            "Please exit your application in a\r"
            "graceful manner. After you do that,\r"
            "you may close your Morvex session.\r"
            "___________________________\r"
            "\r"
            "Or, if you find you're stuck, press\r"
            "OK on this screen and then press\r"
            "hard reset on the terminal to clear\r"
            "this warning and try again.");
        return;
    }
    app_.settings.SaveFile_Click();
    ++UnloadCount;
    if (EndProgram)
        EndProgram();
}

} // namespace mv
