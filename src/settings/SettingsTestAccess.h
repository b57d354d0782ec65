#pragma once
// Direct access to the settings that test and benchmark fixtures arrange in
// one step where no operation of the program sets them alone: the colour
// scheme without its inverse-video value, the kept cursor shape, the user-key
// tables, and the record of reported errors. The program itself changes them
// only through Settings' operations (and the function keys' own).

#include "settings/Settings.h"

namespace mv {

struct SettingsTestAccess {
    explicit SettingsTestAccess(Settings& s)
        : ColorIndex(s.colorIndex_), SavedCursorShape(s.savedCursorShape_), FuncKeyLabel1(s.funcKeyLabel1_),
          FuncKeyLabel2(s.funcKeyLabel2_), UserKeyString(s.userKeyString_), UserKeyAttr(s.userKeyAttr_),
          reportedErrors(s.reportedErrors_)
    {
    }
    int& ColorIndex;
    int& SavedCursorShape;
    Settings::CaptionTable& FuncKeyLabel1;
    Settings::CaptionTable& FuncKeyLabel2;
    std::array<std::string, Settings::kUserKeys>& UserKeyString;
    std::array<int, Settings::kUserKeys>& UserKeyAttr;
    std::vector<Settings::ReportedError>& reportedErrors;
};

inline SettingsTestAccess RawSettings(Settings& s) { return SettingsTestAccess(s); }

} // namespace mv
