#!/usr/bin/env bash
# Builds the game and the programs beside it (the replay tool, the lab) and starts the game
# from the project root.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/setup.sh

ensure_packages "${BUILD_PACKAGES[@]}"
configure_and_build build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPLATFORM_TESTS=OFF
exec ./build/platform-test
