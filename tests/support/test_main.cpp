// Test entry point: a Qt application on the offscreen platform, then GoogleTest.
// The application starts as the program's does: without a reachable session
// bus, the accessibility bridge finds it absent at once (the test children
// on a private X server would otherwise have the D-Bus library try to start
// a bus).
#include "platform/gui/SessionBus.h"
#include "support/TestApp.h"

#include <QApplication>
#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv)
{
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    const bool noSessionBus = mv::MarkMissingSessionBus();
    QApplication app(argc, argv);
    mv::SettleSessionBus(noSessionBus);
    ::testing::InitGoogleTest(&argc, argv);
    // A state the program must never reach fails the test that reached it.
    mvtest::FailOnProgramFaults();
    return RUN_ALL_TESTS();
}
