#!/usr/bin/env bash
# configure_preset gives a new folder Ninja and no tests unless asked for, and keeps the
# generator and the choice of tests of a folder configured before. cmake is replaced by a
# function that writes down its arguments.
set -euo pipefail
source "$(dirname "$0")/../../scripts/setup.sh"

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cmake() {
    printf '%s\n' "$*" >>"$scratch/calls"
}

failures=0
# expect_configure WHAT DIR EXPECTED [ARGUMENTS...]: EXPECTED follows "--preset dev -B DIR".
expect_configure() {
    local what=$1 dir=$2 expected=$3
    shift 3
    rm -f "$scratch/calls"
    configure_preset dev "$dir" "$@"
    local configure
    configure=$(cat "$scratch/calls")
    if [ "$configure" != "--preset dev -B $dir $expected" ]; then
        echo "FAIL: $what: configured with: $configure"
        failures=$((failures + 1))
    fi
}

expect_configure "a new folder" "$scratch/new" "-G Ninja -DPLATFORM_TESTS=OFF"
expect_configure "a new folder for the tests" "$scratch/new" \
    "-G Ninja -DPLATFORM_TESTS=OFF -DPLATFORM_TESTS=ON" -DPLATFORM_TESTS=ON

mkdir "$scratch/by-hand"
printf 'CMAKE_COMMAND:INTERNAL=/usr/bin/cmake\nCMAKE_GENERATOR:INTERNAL=Unix Makefiles\n' \
    >"$scratch/by-hand/CMakeCache.txt"
expect_configure "a folder configured by hand" "$scratch/by-hand" "-G Unix Makefiles"

mkdir "$scratch/ninja"
printf 'CMAKE_GENERATOR:INTERNAL=Ninja\nCMAKE_GENERATOR_PLATFORM:INTERNAL=\n' \
    >"$scratch/ninja/CMakeCache.txt"
expect_configure "a Ninja folder" "$scratch/ninja" "-G Ninja"

if [ "$failures" -ne 0 ]; then
    exit 1
fi
echo "configure_preset keeps the folder's generator and choice of tests"
