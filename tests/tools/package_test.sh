#!/usr/bin/env bash
# `cpack -G DEB` on the build folder: the package's files, its dependencies on Debian's
# libraries, and the tools run from the package unpacked into a scratch folder.
# package_test.sh BUILD_DIR
set -euo pipefail
build=$1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
source "$(dirname "$0")/installed_tree.sh"

(cd "$scratch" && cpack -G DEB --config "$build/CPackConfig.cmake" -B "$scratch/out" \
    >"$scratch/cpack.log") || fail "cpack failed: $(tail -5 "$scratch/cpack.log")"
debs=("$scratch"/out/*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "cpack made no single .deb: ${debs[*]}"
deb=${debs[0]}

dpkg-deb -c "$deb" | awk '{print $6}' | sed 's|^\./|/|' >"$scratch/files"
for path in /usr/bin/platform-replay /usr/bin/platform-lab /usr/bin/platform-solve \
    /usr/bin/platform-check /usr/bin/platform-sweep /usr/games/platform-test /usr/libexec/platform-test/platform-test \
    /usr/share/platform-test/textures/player.png /usr/share/platform-test/levels/ledge.tmj \
    /usr/share/platform-test/README.md /usr/share/man/man1/platform-replay.1 \
    /usr/share/man/man6/platform-test.6 /usr/share/bash-completion/completions/platform-solve; do
    grep -qx -- "$path" "$scratch/files" || fail "the package lacks $path"
done
if grep -v '^/usr/' "$scratch/files" | grep -qv '^/$'; then
    fail "the package has files outside /usr: $(grep -v '^/usr/' "$scratch/files" | tr '\n' ' ')"
fi

depends=$(dpkg-deb -f "$deb" Depends)
for library in libsdl2-2.0-0 libsdl2-image-2.0-0 libpng16-16 libstdc++6 libc6; do
    [[ "$depends" == *"$library "* || "$depends" == *"$library" || "$depends" == *"$library,"* ]] ||
        fail "Depends lacks $library: $depends"
done
version=$(dpkg-deb -f "$deb" Version)
[ "$("$build/platform-replay" --version)" = "platform-replay $version" ] ||
    fail "the package's version $version is not the tools'"

dpkg-deb -x "$deb" "$scratch/unpacked"
check_installed_tree "$scratch/unpacked/usr" "$scratch/work"
echo "package test passed"
