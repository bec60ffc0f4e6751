#!/usr/bin/env bash
# ensure_packages installs what is missing with apt-get as root, through sudo as another user,
# and without sudo says in one line what is missing and the command that installs it as root.
# dpkg-query, id, sudo, env and apt-get are replaced by functions; PATH holds no program, so a real
# sudo or apt-get cannot run.
set -euo pipefail
source "$(dirname "$0")/../../scripts/setup.sh"

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

dpkg-query() {
    case $3 in
        installed-package) echo "install ok installed" ;;
        *) return 1 ;;
    esac
}
apt-get() { echo "apt-get $*" >>"$scratch/calls"; }
env() {
    while [[ $1 == *=* ]]; do
        shift
    done
    "$@"
}

failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

# ensure_packages as user UID, with sudo or without: status, standard error and the calls.
ensure_as() {
    local uid=$1 with_sudo=$2
    rm -f "$scratch/calls" "$scratch/err"
    touch "$scratch/calls"
    (
        id() { echo "$uid"; }
        if [ "$with_sudo" = sudo ]; then
            sudo() {
                echo -n "sudo " >>"$scratch/calls"
                "$@"
            }
        fi
        PATH=$scratch/no-programs
        ensure_packages installed-package missing-one missing-two
    ) >/dev/null 2>"$scratch/err"
}

missing="missing-one missing-two"
if ! ensure_as 0 no-sudo || ! grep -q "^apt-get .*install .*$missing" "$scratch/calls"; then
    fail "root: $(cat "$scratch/calls" "$scratch/err")"
fi
if ! ensure_as 1000 sudo || ! grep -q "^sudo apt-get .*install .*$missing" "$scratch/calls"; then
    fail "a user with sudo: $(cat "$scratch/calls" "$scratch/err")"
fi

status=0
ensure_as 1000 no-sudo || status=$?
if [ "$status" -ne 1 ]; then
    fail "a user without sudo: status $status"
fi
if [ -s "$scratch/calls" ]; then
    fail "a user without sudo: ran $(cat "$scratch/calls")"
fi
said="missing Debian packages: $missing; as root, run:"
said+=" apt-get update && apt-get install --no-install-recommends $missing"
if [ "$(wc -l <"$scratch/err")" -ne 1 ] || ! grep -q -F ": $said" "$scratch/err"; then
    fail "a user without sudo: said: $(cat "$scratch/err")"
fi

if [ "$failures" -ne 0 ]; then
    exit 1
fi
echo "ensure_packages installs as root or through sudo, and without sudo says how"
