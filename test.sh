#!/usr/bin/env bash
# Builds the game and runs the whole suite headless: once with GCC, once with Clang under
# AddressSanitizer and UndefinedBehaviorSanitizer, then the browser build's tests. Exits
# non-zero on any failure.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/setup.sh

ensure_packages "${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}"

echo "== Format check"
mapfile -t sources < <(find src tests tools web -name '*.cpp' -o -name '*.h' | sort)
clang-format --dry-run --Werror "${sources[@]}"
# The Tiled extension's JavaScript and its tests' driver, in .clang-format's JavaScript style.
mapfile -t scripts < <(find tiled tests/tiled -name '*.js' | sort)
clang-format --dry-run --Werror "${scripts[@]}"

jobs=$(nproc)

echo "== Plain build (GCC)"
configure_preset dev build -DPLATFORM_TESTS=ON
build_targets build
ctest --preset dev --parallel "$jobs"

echo "== Sanitizer build (Clang, ASan + UBSan)"
configure_preset sanitize build-sanitize -DPLATFORM_TESTS=ON
build_targets build-sanitize
ctest --preset sanitize --parallel "$jobs"

echo "== Browser build (emscripten): headless Chromium and Node tests"
source scripts/web-setup.sh
web_run_tests build
