#!/usr/bin/env bash
# The browser SDL build: it stops at its first failing step and leaves no prefix behind; it
# names its log and shows its steps and its progress while it runs; when the fetch fails, it
# shows apt's reason. The package versions, apt-get, tar, emcmake and cmake are replaced by
# functions that write down their calls.
set -euo pipefail
here=$(dirname "$0")
source "$here/../../scripts/setup.sh"
source "$here/../../scripts/web-setup.sh"

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
calls=$scratch/calls
err=$scratch/err
dpkg-query() { echo "1.0"; }
emcmake() { echo "emcmake" >>"$calls"; }
cmake() { echo "cmake $1" >>"$calls"; }

failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

# Each case builds in a cache of its own.
new_cache() {
    export XDG_CACHE_HOME=$scratch/cache-$1
    rm -f "$calls"
}

no_prefix_left() {
    if compgen -G "$XDG_CACHE_HOME/platform-test/sdl-web_*" >/dev/null; then
        fail "$1: a prefix was left behind"
    fi
}

# A failed unpacking: no step after it runs.
web_fetch_sources() { echo "fetch" >>"$calls"; }
tar() {
    echo "tar" >>"$calls"
    return 2
}
new_cache unpacking
if prefix=$(web_sdl_prefix 2>"$err"); then
    fail "a failed unpacking was reported as a build at $prefix"
fi
if [ "$(cat "$calls")" != $'fetch\ntar' ]; then
    fail "steps ran after the failing one:" $(cat "$calls")
fi
no_prefix_left "a failed unpacking"
if ! grep -q "The browser SDL build failed while unpacking them" "$err"; then
    fail "no failure message naming the step: $(cat "$err")"
fi
unset -f tar

# No network: apt-get update cannot fetch the index, and apt-get source, if it ran, would
# blame the source entries instead. apt-get's update fails only when told to.
unset -f web_fetch_sources
source "$here/../../scripts/web-setup.sh"
apt-get() {
    local argument
    for argument in "$@"; do
        case $argument in
            update)
                echo "Err:1 http://deb.debian.org/debian bookworm InRelease"
                echo "  Temporary failure resolving 'deb.debian.org'"
                echo "W: Failed to fetch http://deb.debian.org/debian/dists/bookworm/InRelease" \
                    " Temporary failure resolving 'deb.debian.org'" >&2
                if [[ " $* " == *" --error-on=any "* ]]; then
                    return 100
                fi
                return 0
                ;;
            source)
                echo "E: You must put some 'deb-src' URIs in your sources.list" >&2
                return 100
                ;;
        esac
    done
}
new_cache offline
if prefix=$(web_sdl_prefix 2>"$err"); then
    fail "a failed fetch was reported as a build at $prefix"
fi
no_prefix_left "a failed fetch"
if ! grep -q "failed while fetching" "$err" || ! grep -q "Temporary failure resolving" "$err"; then
    fail "the failed fetch's reason is not shown: $(cat "$err")"
fi
if grep -q "deb-src" "$err"; then
    fail "the failed fetch is blamed on the source entries: $(cat "$err")"
fi
unset -f apt-get

# A slow build: the log is named, each step is shown, and progress lines come while a step
# runs. The build of SDL2 waits (a bounded while) for a progress line with its Ninja count.
web_fetch_sources() { :; }
web_unpack_sources() { mkdir -p sdl2 image imgui; }
cmake() {
    if [ "$1" = --build ] && [ "$2" = sdl2-build ]; then
        echo "[3/10] Building C object src/SDL.c.o"
        local tries
        for tries in $(seq 300); do
            grep -q "building SDL2 \[3/10\]" "$err" && break
            sleep 0.1
        done
    fi
    if [ "$1" = --install ]; then
        mkdir -p "$PWD/prefix"
    fi
}
export WEB_PROGRESS_SECONDS=0.2
new_cache slow
if ! prefix=$(web_sdl_prefix 2>"$err"); then
    fail "the slow build failed: $(cat "$err")"
elif [ ! -e "$prefix/complete" ]; then
    fail "no complete prefix at $prefix"
fi
log=$(sed -n 's/.*; log: //p' "$err" | head -n 1)
if [[ "$log" != "$XDG_CACHE_HOME/platform-test/building."*/build.log ]]; then
    fail "the log is not named: $(cat "$err")"
fi
for step in "fetching Debian's SDL2, SDL2_image and Dear ImGui sources" "configuring SDL2" \
    "building SDL2" "installing SDL2_image" "building Dear ImGui" "installing Dear ImGui"; do
    if ! grep -q "^  $step\$" "$err"; then
        fail "the step '$step' is not shown: $(cat "$err")"
    fi
done
if ! grep -q "^  \.\.\. building SDL2 \[3/10\], [0-9]* s so far\$" "$err"; then
    fail "no progress line: $(cat "$err")"
fi

if [ "$failures" -ne 0 ]; then
    exit 1
fi
echo "the browser SDL build shows its steps and progress, stops at a failure and shows its cause"
