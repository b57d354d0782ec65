// The form cache's resize handed to the settings.
#include "settings/SettingsNeeds.h"

#include "forms/FormCacheFile.h"

namespace mv::settings_needs {

bool FormCacheResize::PlexaResize() { return forms::PlexaResize(files_, capture_, platform_); }

} // namespace mv::settings_needs
