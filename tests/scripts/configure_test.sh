#!/usr/bin/env bash
# configure_and_build keeps the generator a build folder was configured with and gives a new
# folder Ninja. cmake is replaced by a function that writes down its arguments.
set -euo pipefail
source "$(dirname "$0")/../../scripts/setup.sh"

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cmake() {
    printf '%s\n' "$*" >>"$scratch/calls"
}

failures=0
expect_generator() {
    local what=$1 dir=$2 generator=$3
    rm -f "$scratch/calls"
    configure_and_build "$dir" -DPLATFORM_TESTS=OFF
    local configure
    configure=$(head -n 1 "$scratch/calls")
    if [ "$configure" != "-S . -B $dir -G $generator -DPLATFORM_TESTS=OFF" ]; then
        echo "FAIL: $what: configured with: $configure"
        failures=$((failures + 1))
    fi
}

expect_generator "a new folder" "$scratch/new" Ninja

mkdir "$scratch/by-hand"
printf 'CMAKE_COMMAND:INTERNAL=/usr/bin/cmake\nCMAKE_GENERATOR:INTERNAL=Unix Makefiles\n' \
    >"$scratch/by-hand/CMakeCache.txt"
expect_generator "a folder configured by hand" "$scratch/by-hand" "Unix Makefiles"

mkdir "$scratch/ninja"
printf 'CMAKE_GENERATOR:INTERNAL=Ninja\nCMAKE_GENERATOR_PLATFORM:INTERNAL=\n' \
    >"$scratch/ninja/CMakeCache.txt"
expect_generator "a Ninja folder" "$scratch/ninja" Ninja

if [ "$failures" -ne 0 ]; then
    exit 1
fi
echo "configure_and_build keeps the folder's generator"
