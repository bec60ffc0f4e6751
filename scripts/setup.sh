# Installs whatever Debian packages are missing and configures the build folders; sourced by
# play.sh, test.sh, bench.sh and web.sh.

BUILD_PACKAGES=(g++ cmake ninja-build pkg-config libsdl2-dev libsdl2-image-dev libimgui-dev
    nlohmann-json3-dev libpng-dev help2man)
TEST_PACKAGES=(clang libclang-rt-14-dev clang-format libgtest-dev libbenchmark-dev
    xvfb libx11-dev libxtst-dev python3 tiled)
# cpack -G DEB runs dpkg-shlibdeps (dpkg-dev) for the package's dependencies; the man pages are
# rendered by man (man-db) and the completions run by bash-completion.
TEST_PACKAGES+=(dpkg-dev man-db bash-completion)
# The solver's search over the processes of an MPI run, and mpirun for its tests.
TEST_PACKAGES+=(libopenmpi-dev openmpi-bin)

# The project's folder in the user's cache, outside every clone: the browser SDL build, the
# browser tests' packages and npm's own cache.
platform_cache() {
    echo "${XDG_CACHE_HOME:-$HOME/.cache}/platform-test"
}

# Installs the named packages that are not installed yet; does nothing when all are there.
# Without root and without sudo it says what is missing and how root installs it, and fails.
ensure_packages() {
    local missing=()
    local package status
    for package in "$@"; do
        status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null) || true
        if [[ "$status" != *"install ok installed" ]]; then
            missing+=("$package")
        fi
    done
    [ ${#missing[@]} -eq 0 ] && return 0

    local sudo=()
    if [ "$(id -u)" -ne 0 ]; then
        if ! command -v sudo >/dev/null; then
            echo "${0##*/}: missing Debian packages: ${missing[*]}; as root, run:" \
                "apt-get update && apt-get install --no-install-recommends ${missing[*]}" >&2
            return 1
        fi
        sudo=(sudo)
    fi
    echo "Installing missing packages: ${missing[*]}"
    "${sudo[@]}" apt-get update -q
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends \
        "${missing[@]}"
}

# The generator a build folder was configured with, or nothing for a new folder: CMake refuses
# to configure a folder again with another one.
configured_generator() {
    local cache=$1/CMakeCache.txt
    [ -f "$cache" ] || return 0
    sed -n 's/^CMAKE_GENERATOR:INTERNAL=//p' "$cache"
}

# Configures a build folder with one of CMakePresets.json's presets, from the project root:
# configure_preset PRESET DIR [CMAKE ARGUMENTS...]
# The preset holds everything that decides how the sources compile, so that the commands
# sharing a folder (play.sh, test.sh and bench.sh share build/) never make each other rebuild.
# A new folder gets Ninja and no tests unless the arguments turn them on; a folder configured
# before, by hand too, keeps its generator and its choice of tests.
configure_preset() {
    local preset=$1 dir=$2
    shift 2
    local generator
    generator=$(configured_generator "$dir")
    local tests=()
    if [ -z "$generator" ]; then
        tests=(-DPLATFORM_TESTS=OFF)
    fi
    cmake --preset "$preset" -B "$dir" -G "${generator:-Ninja}" "${tests[@]}" "$@"
}

# Builds the named targets of a build folder, or all of it: build_targets DIR [TARGET...]
build_targets() {
    local dir=$1
    shift
    local targets=()
    if [ $# -gt 0 ]; then
        targets=(--target "$@")
    fi
    cmake --build "$dir" --parallel "$(nproc)" "${targets[@]}"
}
