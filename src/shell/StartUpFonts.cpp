// The font steps of start-up and shutdown.
#include "shell/App.h"
#include "shell/Fonts.h"
#include "shell/Shell.h"

namespace mv {

bool Shell::RegisterFontsStep()
{
    // The ten files come from the installation when the program folder lacks them.
    InstallProgramFonts(ProgramFolder());
    return RegisterTerminalFontsAtStartUp(app_.shell);
}

void Shell::RegMVFontsStep()
{
    // Into the user's own font folder, never a system folder.
    RegMVFonts(ProgramFolder());
}

void Shell::ReleaseFontsStep()
{
    ReleaseFonts(ProgramFolder());
}

} // namespace mv
