#pragma once
// Direct access to the settings that test and benchmark fixtures arrange in
// one step where no operation of the program sets them alone: the colour
// scheme without its inverse-video value, the kept cursor shape, the user-key
// tables, and the record of reported errors. The program itself changes them
// only through Settings' operations (and the function keys' own).

#include "settings/Settings.h"
#include "platform/FixtureAccess.h"

namespace mv {

struct SettingsTestAccess : FixtureAccess<Settings> {
    int& ColorIndex = owner.colorIndex_;
    int& SavedCursorShape = owner.savedCursorShape_;
    Settings::CaptionTable& FuncKeyLabel1 = owner.funcKeyLabel1_;
    Settings::CaptionTable& FuncKeyLabel2 = owner.funcKeyLabel2_;
    std::array<std::string, Settings::kUserKeys>& UserKeyString = owner.userKeyString_;
    std::array<int, Settings::kUserKeys>& UserKeyAttr = owner.userKeyAttr_;
    std::vector<Settings::ReportedError>& reportedErrors = owner.reportedErrors_;
};

inline SettingsTestAccess RawSettings(Settings& s) { return FixtureView<SettingsTestAccess>(s); }

} // namespace mv
