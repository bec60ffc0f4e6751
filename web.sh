#!/usr/bin/env bash
# Builds the game and the lab for the browser into build-web/ and serves them on
# http://127.0.0.1:8000/ (the lab on lab.html) until Ctrl+C. The first run also builds SDL2,
# SDL2_image and Dear ImGui for the browser, which takes several minutes; later runs reuse them
# from ~/.cache/platform-test/. PORT=... picks another port.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/setup.sh
source scripts/web-setup.sh

ensure_packages "${BUILD_PACKAGES[@]}"
web_ensure_packages
web_environment
web_configure_and_build build-web
exec node web/serve.js build-web "${PORT:-8000}"
