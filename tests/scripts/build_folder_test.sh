#!/usr/bin/env bash
# play.sh, test.sh and bench.sh share build/: one after another they configure it alike, so an
# object built for one is up to date for the others. Each command's configure line, as the
# command has it, is run for real on a scratch folder around one object of the game's library.
set -euo pipefail
cd "$(dirname "$0")/../.."
source scripts/setup.sh

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
dir=$scratch/build

failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

# configure_as COMMAND: configures the scratch folder as COMMAND configures build/.
configure_as() {
    local line
    # Continued lines joined.
    line=$(sed -e ':a' -e '/\\$/N; s/\\\n//; ta' "$1" |
        grep -E '^configure_preset dev build( |$)') || {
        fail "$1 does not configure build/ with the dev preset"
        return 1
    }
    local arguments
    read -r -a arguments <<<"${line#configure_preset dev build}"
    configure_preset dev "$dir" "${arguments[@]}" >"$scratch/configure.log" 2>&1 || {
        fail "$1's configuration failed: $(tail -n 20 "$scratch/configure.log")"
        return 1
    }
}

configure_as play.sh
object=$(ninja -C "$dir" -t targets all | sed -n 's/^\(.*platform\.dir.*camera\.cpp\.o\): .*/\1/p')
if [ -z "$object" ]; then
    fail "no object for src/camera.cpp in $dir"
else
    ninja -C "$dir" "$object" >/dev/null
    for command in test.sh bench.sh play.sh; do
        configure_as "$command" || continue
        if ! ninja -C "$dir" "$object" >"$scratch/ninja.log" 2>&1 ||
            grep -q "Building CXX object $object" "$scratch/ninja.log"; then
            fail "after $command's configuration, $object is rebuilt: $(cat "$scratch/ninja.log")"
        fi
    done
fi

if [ "$failures" -ne 0 ]; then
    exit 1
fi
echo "play.sh, test.sh and bench.sh configure build/ alike"
