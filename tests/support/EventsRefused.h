#pragma once
// A step that would let events run where they may not (inside drawing): the
// platform refuses it and reports it as a fault.

#include "platform/Platform.h"

#include <QCoreApplication>
#include <QTimer>

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <functional>

namespace mvtest {

// Runs step with an event waiting: the step is reported, the event has not
// run once it returns, the platform is left as it was, and the event runs
// at the next turn of the loop.
inline void ExpectEventsRefusedInside(mv::Platform& platform, const std::function<void()>& step)
{
    bool eventRan = false;
    QTimer::singleShot(0, [&] { eventRan = true; });
    EXPECT_NONFATAL_FAILURE(step(), "while events may not run");
    EXPECT_FALSE(eventRan);
    EXPECT_EQ(platform.EventsDepth(), 0);
    EXPECT_FALSE(platform.EventsBarred());
    QCoreApplication::processEvents();
    EXPECT_TRUE(eventRan);
}

} // namespace mvtest
