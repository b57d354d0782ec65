#pragma once
// Helpers of the settings file tests.

#include "comm/CommTestAccess.h"
#include "settings/SettingsTestAccess.h"
#include "shell/App.h"
#include "support/TestApp.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace settingstest {

inline const std::string kCRLF = "\r\n";

// What the file's name line must hold: the trimmed name centred (blanks
// (80 - length) / 2 - 1, halves to even), filled to 80, CR LF.
inline std::string NameLine(const std::string& name)
{
    const int n = int(std::nearbyint((80.0 - double(name.size())) / 2.0 - 1.0));
    std::string line = std::string(size_t(std::max(0, n)), ' ') + name;
    line.resize(80, ' ');
    return line + kCRLF;
}

// A file whose key text (from byte 501 on) is exactly `lines`, each ending in
// CR LF; what stands before byte 501 is a line of 498 stars and CR LF.
inline std::string KeyFile(const std::vector<std::string>& lines)
{
    std::string s(498, '*');
    s += kCRLF;
    for (const std::string& l : lines) s += l + kCRLF;
    s += kCRLF + "after the empty line = ignored" + kCRLF;
    return s;
}

// The key lines of a written file, in order (from byte 491 up to the first
// empty line).
inline std::vector<std::string> KeyLines(const std::string& bytes)
{
    std::vector<std::string> out;
    size_t pos = 490;
    while (pos < bytes.size()) {
        size_t e = bytes.find(kCRLF, pos);
        if (e == std::string::npos) e = bytes.size();
        std::string line = bytes.substr(pos, e - pos);
        if (line.empty()) break;
        out.push_back(line);
        pos = e + 2;
    }
    return out;
}

// Key text (with " = ") -> value of each key line.
inline std::map<std::string, std::string> KeyValues(const std::string& bytes)
{
    std::map<std::string, std::string> m;
    for (const std::string& l : KeyLines(bytes)) {
        const std::string key = l.substr(0, 40);
        m[key.substr(key.find_first_not_of(' '))] = l.substr(40);
    }
    return m;
}

inline std::string Line(const std::string& key, const std::string& value)
{
    return std::string(40 - key.size(), ' ') + key + value;
}

// Every user key's labels, string and attribute emptied.
inline void ClearUserKeys(mv::Settings& s)
{
    mv::SettingsTestAccess raw = mv::RawSettings(s);
    for (auto& set : raw.FuncKeyLabel1) set.fill("");
    for (auto& set : raw.FuncKeyLabel2) set.fill("");
    raw.UserKeyString.fill("");
    raw.UserKeyAttr.fill(0);
}

// The default settings without user keys, and a settings file path in the
// program's config folder (which exists).
struct SettingsFileFixture : ::testing::Test {
    mvtest::TestApp app{100};
    mv::Settings& s = app->settings;
    mv::ConnectionSettings& c = mv::RawComm(app->comm).connection;
    std::string path = app.home() + "/config/default.mvd";

    void SetUp() override
    {
        std::filesystem::create_directories(app.home() + "/config");
        s.SetDefaults();
        ClearUserKeys(s);
    }
};

} // namespace settingstest
