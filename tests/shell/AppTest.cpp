/*
 * Checks that a test app gets its 100 rows and a home folder.
 */
#include "support/TestApp.h"

#include <gtest/gtest.h>

TEST(App, BuildsOverAFreshProgramFolder)
{
    mvtest::TestApp app(100);
    EXPECT_EQ(app->options.memoryRows, 100);
    EXPECT_FALSE(app.home().empty());
}
