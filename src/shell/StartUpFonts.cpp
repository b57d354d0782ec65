// The font steps of start-up and shutdown.
#include "shell/App.h"
#include "shell/Fonts.h"
#include "shell/Shell.h"

namespace mv {

bool Shell::RegisterFontsStep()
{
    // The ten files come from the installation when the program folder lacks them.
    InstallProgramFonts(files_.ProgramFolder());
    return RegisterTerminalFontsAtStartUp(app_.shell);
}

void Shell::RegMVFontsStep()
{
    // Into the user's own font folder, never a system folder.
    RegMVFonts(files_.ProgramFolder());
}

void Shell::ReleaseFontsStep()
{
    ReleaseFonts(files_.ProgramFolder());
}

} // namespace mv
