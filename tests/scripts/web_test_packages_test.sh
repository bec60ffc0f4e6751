#!/usr/bin/env bash
# The browser tests' npm packages are installed once per lock file into the project's cache,
# with npm's own cache there too and its update notice off, and later runs use them without
# calling npm at all. npm is replaced by a function that writes down its calls and fills
# node_modules as npm ci would.
set -euo pipefail
here=$(dirname "$0")
source "$here/../../scripts/setup.sh"
source "$here/../../scripts/web-setup.sh"

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
export HOME=$scratch/home XDG_CACHE_HOME=$scratch/cache
mkdir -p "$HOME" "$scratch/tests"
calls=$scratch/calls
touch "$calls"
npm() {
    echo "$*" >>"$calls"
    mkdir -p node_modules/playwright-core
    cp package-lock.json node_modules/playwright-core/installed-from
}

failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

tests=$scratch/tests
echo '{"name": "tests"}' >"$tests/package.json"
echo '{"lockfileVersion": 3, "version": 1}' >"$tests/package-lock.json"
# An earlier npm ci's folder gives way to the link.
mkdir -p "$tests/node_modules/stale"

installs() {
    wc -l <"$calls"
}

web_test_packages "$tests" 2>/dev/null
web_test_packages "$tests" 2>/dev/null
if [ "$(installs)" -ne 1 ]; then
    fail "npm ran $(installs) times for one lock file"
fi
npm_cache="--cache=$XDG_CACHE_HOME/platform-test/npm"
if ! grep -q -- "$npm_cache .*--update-notifier=false .*ci" "$calls"; then
    fail "npm ran without the project's cache or with its update notice: $(cat "$calls")"
fi
if ! cmp -s "$tests/node_modules/playwright-core/installed-from" "$tests/package-lock.json"; then
    fail "node_modules does not hold the lock file's packages"
fi
if [ -n "$(ls -A "$HOME")" ]; then
    fail "the home folder was written to: $(ls -A "$HOME")"
fi

echo '{"lockfileVersion": 3, "version": 2}' >"$tests/package-lock.json"
web_test_packages "$tests" 2>/dev/null
if [ "$(installs)" -ne 2 ]; then
    fail "a new lock file was not installed"
fi
if ! cmp -s "$tests/node_modules/playwright-core/installed-from" "$tests/package-lock.json"; then
    fail "node_modules does not hold the new lock file's packages"
fi

if [ "$failures" -ne 0 ]; then
    exit 1
fi
echo "the browser tests' packages are installed once per lock file"
