#!/usr/bin/env bash
# The browser SDL build stops at its first failing step and leaves no prefix behind. The
# package versions, the fetch, tar, emcmake and cmake are replaced by functions that write
# down their calls.
set -euo pipefail
here=$(dirname "$0")
source "$here/../../scripts/setup.sh"
source "$here/../../scripts/web-setup.sh"

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
export XDG_CACHE_HOME=$scratch/cache
calls=$scratch/calls
web_fetch_sources() { echo "fetch" >>"$calls"; }
tar() { echo "tar" >>"$calls"; return 2; }
emcmake() { echo "emcmake" >>"$calls"; }
cmake() { echo "cmake $1" >>"$calls"; }
dpkg-query() { echo "1.0"; }

failures=0
if prefix=$(web_sdl_prefix 2>"$scratch/err"); then
    echo "FAIL: a failed unpacking was reported as a build at $prefix"
    failures=$((failures + 1))
fi
if [ "$(cat "$calls")" != $'fetch\ntar' ]; then
    echo "FAIL: steps ran after the failing one:" $(cat "$calls")
    failures=$((failures + 1))
fi
if compgen -G "$XDG_CACHE_HOME/platform-test/sdl-web_*" >/dev/null; then
    echo "FAIL: a prefix was left behind"
    failures=$((failures + 1))
fi
if ! grep -q "The browser SDL build failed" "$scratch/err"; then
    echo "FAIL: no failure message: $(cat "$scratch/err")"
    failures=$((failures + 1))
fi

if [ "$failures" -ne 0 ]; then
    exit 1
fi
echo "the browser SDL build stops at its first failing step"
