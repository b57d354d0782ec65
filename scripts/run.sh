#!/usr/bin/env bash
# Installs what is needed, builds, and starts Morvex. Arguments go to the program.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh
./scripts/build.sh
exec "${MORVEX_BUILD_DIR:-build}/morvex" "$@"
