// The group and key rewrite of the settings file: the values of one group or
// one key come from the running settings, every other key keeps what the file
// held.

#include "settings/Settings.h"

#include "settings/SettingsFiles.h"

#include <array>

namespace mv {

using namespace settingsfile;

namespace {

std::vector<int> GroupKeys(const std::string& upperName)
{
    std::vector<int> keys;
    auto range = [&](int a, int b) { for (int k = a; k <= b; ++k) keys.push_back(k); };
    if (upperName == "NEWCOMMCONFIG") {
        range(1, 8); range(15, 24); range(35, 70); keys.push_back(83); keys.push_back(84);
    } else if (upperName == "NEWFUNCKEYCONFIG") {
        range(73, 80);
    } else if (upperName == "NEWTERMINALPREF") {
        for (int k : {27, 28, 32, 33, 34, 71, 72, 81, 82}) keys.push_back(k);
    } else if (upperName == "NEWPRINTCONFIG") {
        keys.push_back(13);
    }
    return keys;
}

// Keys whose value a single-key rewrite replaces.
bool ReplacesAlone(int k)
{
    return (k >= 1 && k <= 9) || k == 11 || (k >= 13 && k <= 29) || (k >= 31 && k <= 82);
}

} // namespace

void Settings::UpdateNewSetting(const std::string& UpdateSet, int UpdateIndex)
{
    if (FileOpenError(settingsFileName_) != 0) return;
    if (UpdateSet.empty() && UpdateIndex < 1) return;

    std::string text;
    if (ReadKeyText(settingsFileName_, text) != 0) return;

    std::array<std::string, SettingsKeyCount + 1> value;
    KeyNameMatcher keys(settingsKeys_.data(), SettingsKeyCount);
    ForEachKeyLine(text, [&](const std::string& name, const std::string& rawValue) {
        // Trailing blanks stay: a user key's blank-padded captions come through.
        if (int k = keys.Take(name); k != 0) value[size_t(k)] = TrimLeft(rawValue).substr(0, MaxValueLength);
    });

    for (int k : GroupKeys(Upper(UpdateSet)))
        value[size_t(k)] = KeyValueText(k).value_or(std::string());

    if (ReplacesAlone(UpdateIndex) && !(UpdateIndex == 28 && (numpadEnterKey_ < 0 || numpadEnterKey_ > 2)))
        value[size_t(UpdateIndex)] = KeyValueText(UpdateIndex).value_or(std::string());

    // The password is never stored, whatever the file held.
    value[84].clear();

    std::string bytes = BuildHeader(settingsFileName_);
    for (int k : WriteOrder()) {
        if (IsOptionalKey(k) && value[size_t(k)].empty()) continue;
        bytes += KeyLine(settingsKeys_[size_t(k)], value[size_t(k)]);
    }
    bytes += BuildClosing();
    if (SettingsTargetError(settingsFileName_) != 0) return;
    WriteFileReplacing(settingsFileName_, bytes);
}

} // namespace mv
