#!/usr/bin/env bash
# Builds the benchmarks and runs them headless on SDL's dummy video driver, then one lab frame
# against the game's frame and the lab's fast forward against the headless replay, the paused
# lab against the game's waiting screen in a private X server, and a lab save against its trace.
# Every goal is a ratio of two figures measured side by side in this one run. Arguments go to
# the benchmark program, e.g. --benchmark_filter=frame or --benchmark_repetitions=1.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/setup.sh

ensure_packages "${BUILD_PACKAGES[@]}" libbenchmark-dev xvfb
configure_preset dev build
build_targets build platform-bench lab-frame-cost lab-save-cost solve-bench platform-lab \
    platform-test textures

# Repetitions in random order spread drift between benchmarks over all of them; the medians
# are reported and give the ratio.
./build/platform-bench --benchmark_repetitions=5 --benchmark_enable_random_interleaving=true \
    --benchmark_report_aggregates_only=true "$@"

# One lab frame with its panel, plots and overlays against the game's frame, and the lab's fast
# forward against the headless replay, side by side.
./build/lab-frame-cost

# The CPU seconds of a process over a few seconds, from /proc.
cpu_over() {
    local pid=$1 seconds=$2 ticks before after
    ticks=$(getconf CLK_TCK)
    before=$(awk '{ print $14 + $15 }' "/proc/$pid/stat")
    sleep "$seconds"
    after=$(awk '{ print $14 + $15 }' "/proc/$pid/stat")
    awk -v a="$before" -v b="$after" -v t="$ticks" 'BEGIN { printf "%.3f", (b - a) / t }'
}

# The lab paused at the end of the power-up run against the game's waiting screen, one after
# the other in one private X server, over the same 5 seconds each.
idle_against_waiting() {
    local display=99
    while [ -e "/tmp/.X$display-lock" ]; do display=$((display + 1)); done
    Xvfb ":$display" -screen 0 1280x720x24 -nolisten tcp >/dev/null 2>&1 &
    local server=$!
    sleep 1
    DISPLAY=":$display" ./build/platform-lab tests/replay/golden/power-up.script >/dev/null 2>&1 &
    local lab=$!
    sleep 8  # 211 frames at 62.5 a second, then paused at the last one
    local lab_cpu
    lab_cpu=$(cpu_over "$lab" 5)
    kill -TERM "$lab"; wait "$lab" || true
    (cd build && exec env DISPLAY=":$display" ./platform-test >/dev/null 2>&1) &
    local game=$!
    sleep 2
    local game_cpu
    game_cpu=$(cpu_over "$game" 5)
    kill -KILL "$game"; wait "$game" 2>/dev/null || true
    kill -TERM "$server"; wait "$server" 2>/dev/null || true
    awk -v l="$lab_cpu" -v g="$game_cpu" 'BEGIN {
        ratio = g > 0 ? l / g : (l > 0 ? 999 : 0)
        printf "lab paused CPU / game waiting-screen CPU = %.2f (goal <= 1.2: %s); ", ratio,
            ratio <= 1.2 ? "met" : "NOT met"
        printf "on this machine, at this load, %.3f s and %.3f s of CPU in 5 s\n", l, g }'
}
idle_against_waiting

# Saving a recording as a script against writing its trace, side by side.
./build/lab-save-cost

# A default property check of level one on two cores, the budget of a project's CI: within 10 s.
# It exits 1 when it finds something, which is not a failure here.
TIMEFORMAT='platform-check, a default run on 2 cores: %R s (goal <= 10 s)'
time { taskset -c 0,1 ./build/platform-check --threads 2 > /dev/null || [ $? -eq 1 ]; }

# The solver's search against the headless frame side by side, 8 threads against 1, and the
# bytes a stored state takes.
./build/solve-bench
