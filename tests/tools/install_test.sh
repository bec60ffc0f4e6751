#!/usr/bin/env bash
# `cmake --install` into a scratch prefix, then each installed tool run from another folder,
# where no sprite sheet is: the sheet, the levels and the game's launcher come from the prefix.
# install_test.sh BUILD_DIR
set -euo pipefail
build=$1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
source "$(dirname "$0")/installed_tree.sh"

prefix=$scratch/prefix
cmake --install "$build" --prefix "$prefix" >"$scratch/install.log" ||
    fail "cmake --install failed: $(tail -5 "$scratch/install.log")"
check_installed_tree "$prefix" "$scratch/work"
echo "install test passed"
