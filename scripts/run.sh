#!/usr/bin/env bash
# Installs what is needed, builds, and starts Morvex. Arguments go to the program;
# MORVEX_BUILD_OPTIONS holds CMake options for the build, for example
# "-DMORVEX_BUILD_TESTS=OFF -DMORVEX_BUILD_BENCHMARKS=OFF" to build the program only.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh
read -ra build_options <<< "${MORVEX_BUILD_OPTIONS:-}"
./scripts/build.sh "${build_options[@]}"
exec "${MORVEX_BUILD_DIR:-build}/morvex" "$@"
