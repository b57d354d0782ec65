// The files the program writes about a session (the log, the record and
// printer captures, the escape trace, the display memory dump) are the
// owner's alone, like the communications trace.
#include "support/TestApp.h"

#include "harness/Replay.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

TEST(OwnerOnlyFiles, SessionFilesAreCreatedReadableByTheOwnerOnly)
{
    const mode_t oldMask = ::umask(022);  // a usual mask, which alone would give 0644
    {
        mvtest::TestApp app(60);
        mv::App& a = *app;
        a.shell.Files().MakeProgramFolders();
        mv::FeedHostBytes(a, "text\r\n\x1b&s1N", 0, true);  // the escape trace
        a.output.TurnOnLogging(1);
        a.output.SetRecordDestinations(2 | 4);
        a.output.TurnOnRecordMode();
        a.mem.DisplayTextBuffers(0);

        const std::string files[] = {
            a.output.LogFilePath(),
            a.output.PrinterCapturePath(),
            a.output.DiskCapturePath(),
            app.home() + "/temp/mvesc.txt",
            app.home() + "/temp/TxtBufs.txt",
        };
        for (const std::string& f : files) {
            struct stat st {};
            ASSERT_EQ(::stat(f.c_str(), &st), 0) << f;
            EXPECT_EQ(st.st_mode & 0777, 0600u) << f;
        }
    }
    ::umask(oldMask);
}
