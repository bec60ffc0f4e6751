#!/usr/bin/env bash
# Builds the game and the programs beside it (the replay tool, the lab, the sheet generator) and
# starts the game from the project root.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/setup.sh

ensure_packages "${BUILD_PACKAGES[@]}"
configure_preset dev build
build_targets build platform-test platform-replay platform-lab make-sprite textures
exec ./build/platform-test
