#pragma once
// Direct access to the forms window's load, activation and build flags and
// its size step for test fixtures that start from a given window state (a
// window released under a pending show, a build in progress, a step to
// resize from). The program itself changes
// them only through WindowLife's steps.

#include "forms/WindowLife.h"

namespace mv {

struct WindowLifeTestAccess {
    explicit WindowLifeTestAccess(WindowLife& life)
        : Loaded(life.loaded_), PlexaInitialized(life.plexaInitialized_), ResizeInProgress(life.resizeInProgress_),
          SizeIndex(life.sizeIndex_)
    {
    }
    bool& Loaded;
    bool& PlexaInitialized;
    bool& ResizeInProgress;
    int& SizeIndex;
};

inline WindowLifeTestAccess RawLife(WindowLife& life) { return WindowLifeTestAccess(life); }

} // namespace mv
