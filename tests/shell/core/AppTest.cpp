#include "support/TestApp.h"

#include "comm/Transport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

TEST(App, BuildsOverAFreshProgramFolder)
{
    mvtest::TestApp app(100);
    ASSERT_TRUE(std::filesystem::is_empty(app.home()));
    mv::App& a = *app;
    // Every subsystem works in this folder: the shell's paths, the settings
    // file and its pointer.
    EXPECT_EQ(a.shell.Files().ProgramFolder(), app.home());
    EXPECT_EQ(a.shell.Files().ProgramPath("temp/x"), app.home() + "/temp/x");
    EXPECT_EQ(a.settings.SettingsFileName(), app.home() + "/config/default.mvd");
    EXPECT_EQ(a.settings.PointerFilePath(), app.home() + "/config/default.mvx");

    // A load over the empty folder makes its folders and files and a display
    // memory of the rows asked for.
    a.comm.SetLinkOpener([] { return std::unique_ptr<mv::Transport>(); });
    a.shell.Form_Load();
    for (const char* sub : {"fonts", "temp", "config", "cache"})
        EXPECT_TRUE(std::filesystem::is_directory(app.home() + "/" + sub)) << sub;
    EXPECT_TRUE(std::filesystem::is_regular_file(app.home() + "/config/default.mvd"));
    EXPECT_TRUE(std::filesystem::is_regular_file(app.home() + "/config/default.mvx"));
    EXPECT_EQ(a.mem.MaxRow(), 99);
    EXPECT_TRUE(a.platform.errorWindows.empty());
}
