#!/usr/bin/env bash
# Installs what is needed, builds, and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh
./scripts/build.sh
BUILD_DIR="${MORVEX_BUILD_DIR:-build}"
export QT_QPA_PLATFORM=offscreen
# CTEST_PARALLEL_LEVEL limits how many tests run at once (default: one a core).
ctest --test-dir "$BUILD_DIR" --output-on-failure -j"${CTEST_PARALLEL_LEVEL:-$(nproc)}"
