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
    if (UpdateSet.empty() && UpdateIndex < 1) return;

    KeyValueSet values;
    for (int k : GroupKeys(Upper(UpdateSet)))
        values[size_t(k)] = KeyValueText(k).value_or(std::string());
    if (ReplacesAlone(UpdateIndex) && !(UpdateIndex == 28 && (numpadEnterKey_ < 0 || numpadEnterKey_ > 2)))
        values[size_t(UpdateIndex)] = KeyValueText(UpdateIndex).value_or(std::string());

    if (writeHolds_ == 0) {
        RewriteKeys(settingsFileName_, values);
        return;
    }
    // Keys noted for another file (the settings file was changed
    // meanwhile) go to theirs first.
    if (keysNoted_ && notedFile_ != settingsFileName_) WriteNotedKeys();
    notedFile_ = settingsFileName_;
    keysNoted_ = true;
    for (size_t k = 0; k < values.size(); ++k)
        if (values[k]) notedKeys_[k] = std::move(values[k]);
}

void Settings::WriteNotedKeys()
{
    if (!keysNoted_) return;
    keysNoted_ = false;
    KeyValueSet values;
    values.swap(notedKeys_);
    RewriteKeys(notedFile_, values);
}

void Settings::RewriteKeys(const std::string& fileName, const KeyValueSet& values)
{
    if (FileOpenError(fileName) != 0) return;

    std::string text;
    if (ReadKeyText(fileName, text) != 0) return;

    std::array<std::string, SettingsKeyCount + 1> value;
    KeyNameMatcher keys(settingsKeys_.data(), SettingsKeyCount);
    ForEachKeyLine(text, [&](const std::string& name, const std::string& rawValue) {
        // Trailing blanks stay: a user key's blank-padded captions come through.
        if (int k = keys.Take(name); k != 0) value[size_t(k)] = TrimLeft(rawValue).substr(0, MaxValueLength);
    });
    for (size_t k = 0; k < values.size(); ++k)
        if (values[k]) value[k] = *values[k];

    // The password is never stored, whatever the file held.
    value[84].clear();

    std::string bytes = BuildHeader(fileName);
    for (int k : WriteOrder()) {
        if (IsOptionalKey(k) && value[size_t(k)].empty()) continue;
        bytes += KeyLine(settingsKeys_[size_t(k)], value[size_t(k)]);
    }
    bytes += BuildClosing();
    if (SettingsTargetError(fileName) != 0) return;
    ++keyRewrites_;
    WriteFileReplacing(fileName, bytes);
}

} // namespace mv
