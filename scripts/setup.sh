# Installs whatever Debian packages are missing; sourced by play.sh, test.sh and bench.sh.

BUILD_PACKAGES=(g++ cmake ninja-build pkg-config libsdl2-dev libsdl2-image-dev libimgui-dev
    nlohmann-json3-dev)
TEST_PACKAGES=(clang libclang-rt-14-dev clang-format libgtest-dev libbenchmark-dev
    xvfb libx11-dev libxtst-dev python3)

# Installs the named packages that are not installed yet; does nothing when all are there.
ensure_packages() {
    local missing=()
    local package
    for package in "$@"; do
        if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
            missing+=("$package")
        fi
    done
    [ ${#missing[@]} -eq 0 ] && return 0

    local sudo=()
    if [ "$(id -u)" -ne 0 ]; then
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

# Configures and builds one build folder: configure_and_build DIR [CMAKE ARGUMENTS...]
# A new folder gets Ninja; one configured before, by hand too, keeps its generator.
configure_and_build() {
    local dir=$1
    shift
    local generator
    generator=$(configured_generator "$dir")
    cmake -S . -B "$dir" -G "${generator:-Ninja}" "$@"
    cmake --build "$dir" --parallel "$(nproc)"
}
