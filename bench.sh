#!/usr/bin/env bash
# Builds the benchmarks and runs them headless on SDL's dummy video driver, then one lab frame
# against the game's frame. Arguments go to the benchmark program, e.g.
# --benchmark_filter=frame or --benchmark_repetitions=1.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/setup.sh

ensure_packages "${BUILD_PACKAGES[@]}" libbenchmark-dev
configure_preset dev build
build_targets build platform-bench lab-frame-cost textures

# Repetitions in random order spread drift between benchmarks over all of them; the medians
# are reported and give the ratio.
./build/platform-bench --benchmark_repetitions=5 --benchmark_enable_random_interleaving=true \
    --benchmark_report_aggregates_only=true "$@"

# One lab frame with its panel, plots and overlays against the game's frame, side by side.
./build/lab-frame-cost
