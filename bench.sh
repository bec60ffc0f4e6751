#!/usr/bin/env bash
# Builds the benchmarks and runs them headless on SDL's dummy video driver, then one lab frame
# against the game's frame and a lab save against its trace. Arguments go to the benchmark
# program, e.g. --benchmark_filter=frame or --benchmark_repetitions=1.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/setup.sh

ensure_packages "${BUILD_PACKAGES[@]}" libbenchmark-dev
configure_preset dev build
build_targets build platform-bench lab-frame-cost lab-save-cost solve-bench textures

# Repetitions in random order spread drift between benchmarks over all of them; the medians
# are reported and give the ratio.
./build/platform-bench --benchmark_repetitions=5 --benchmark_enable_random_interleaving=true \
    --benchmark_report_aggregates_only=true "$@"

# One lab frame with its panel, plots and overlays against the game's frame, side by side.
./build/lab-frame-cost

# Saving a recording as a script against writing its trace, side by side.
./build/lab-save-cost

# A default property check of level one on two cores, the budget of a project's CI: within 10 s.
# It exits 1 when it finds something, which is not a failure here.
TIMEFORMAT='platform-check, a default run on 2 cores: %R s (goal <= 10 s)'
time { taskset -c 0,1 ./build/platform-check --threads 2 > /dev/null || [ $? -eq 1 ]; }

# The solver's search against the headless frame side by side, 8 threads against 1, and the
# bytes a stored state takes.
./build/solve-bench
