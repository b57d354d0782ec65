#!/usr/bin/env bash
# Installs what is needed, builds, and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh
# The tests are built even where an earlier build left them out.
./scripts/build.sh -DMORVEX_BUILD_TESTS=ON
BUILD_DIR="${MORVEX_BUILD_DIR:-build}"
export QT_QPA_PLATFORM=offscreen
# CTEST_PARALLEL_LEVEL limits how many tests run at once (default: one a core).
ctest --test-dir "$BUILD_DIR" --output-on-failure -j"${CTEST_PARALLEL_LEVEL:-$(nproc)}"
