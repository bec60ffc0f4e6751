#!/usr/bin/env bash
# Builds the game and runs the whole suite headless: once with GCC, once with Clang under
# AddressSanitizer and UndefinedBehaviorSanitizer. Exits non-zero on any failure.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/setup.sh

ensure_packages "${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}"

echo "== Format check"
mapfile -t sources < <(find src tests tools web -name '*.cpp' -o -name '*.h' | sort)
clang-format --dry-run --Werror "${sources[@]}"

jobs=$(nproc)

echo "== Plain build (GCC)"
configure_and_build build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPLATFORM_TESTS=ON \
    -DPLATFORM_WERROR=ON -DCMAKE_CXX_COMPILER=g++
ctest --test-dir build --output-on-failure --parallel "$jobs"

echo "== Sanitizer build (Clang, ASan + UBSan)"
configure_and_build build-sanitize -DCMAKE_BUILD_TYPE=Debug -DPLATFORM_TESTS=ON \
    -DPLATFORM_WERROR=ON -DPLATFORM_SANITIZE=ON -DCMAKE_CXX_COMPILER=clang++
export ASAN_OPTIONS=halt_on_error=1:abort_on_error=0:detect_leaks=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
ctest --test-dir build-sanitize --output-on-failure --parallel "$jobs"

echo "== Browser build (emscripten): headless Chromium and Node tests"
source scripts/web-setup.sh
web_run_tests build
