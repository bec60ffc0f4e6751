# The browser build's setup; sourced after scripts/setup.sh by web.sh and test.sh.
# Provides web_ensure_packages, web_environment, web_sdl_prefix, web_configure_and_build,
# web_test_packages and web_run_tests.

# emscripten compiles, chromium runs the page tests, node-acorn serves emscripten's optimizer,
# dpkg-dev unpacks Debian's SDL sources.
WEB_PACKAGES=(emscripten chromium node-acorn dpkg-dev nodejs xz-utils)

# Debian's emscripten looks for acorn through NODE_PATH when run by a node other than Debian's.
WEB_NODE_PATH=/usr/share/nodejs

# The build of Dear ImGui's sources for the browser.
WEB_IMGUI_PROJECT=$(cd "$(dirname "${BASH_SOURCE[0]}")/../web/imgui" && pwd)

web_ensure_packages() {
    ensure_packages "${WEB_PACKAGES[@]}"
    # npm may come with a node that is not Debian's; only install Debian's when none is there.
    if ! command -v npm >/dev/null; then
        ensure_packages npm
    fi
}

web_environment() {
    export NODE_PATH=$WEB_NODE_PATH${NODE_PATH:+:$NODE_PATH}
}

# The source version of the installed package a binary package came from, e.g. 2.26.5+dfsg-1.
web_source_version() {
    dpkg-query -W -f='${source:Version}' "$1"
}

# Fetches Debian's source packages into the current folder through a private deb-src list, so
# the system's apt configuration gains no source entries: web_fetch_sources NAME=VERSION...
web_fetch_sources() {
    local apt_dir
    apt_dir=$(mktemp -d)
    mkdir -p "$apt_dir/parts" "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial"
    local codename
    codename=$(. /etc/os-release && echo "$VERSION_CODENAME")

    # Debian's own entries of the system, turned into source entries.
    local file
    for file in /etc/apt/sources.list.d/*.sources; do
        [ -e "$file" ] || continue
        awk -v codename="$codename" '
            BEGIN { RS = ""; ORS = "\n\n" }
            $0 ~ "Suites:[^\n]*" codename && $0 ~ /Types:[^\n]*deb/ {
                sub(/Types:[^\n]*/, "Types: deb-src"); print
            }' "$file" >>"$apt_dir/parts/debian.sources"
    done
    for file in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
        [ -e "$file" ] || continue
        awk -v codename="$codename" '$1 == "deb" && $0 ~ codename { $1 = "deb-src"; print }' \
            "$file" >>"$apt_dir/parts/debian.list"
    done

    local options=(-o Dir::Etc::SourceList=/dev/null -o "Dir::Etc::SourceParts=$apt_dir/parts"
        -o "Dir::State::Lists=$apt_dir/lists" -o "Dir::Cache=$apt_dir/cache"
        -o Debug::NoLocking=1)
    # The private folders belong to this user; apt's download user could not write there.
    if [ "$(id -u)" -eq 0 ]; then
        options+=(-o APT::Sandbox::User=root)
    fi
    # An index that cannot be fetched fails the update: without --error-on=any apt goes on to
    # `source`, which then blames the source entries instead of the network.
    local status=0
    apt-get "${options[@]}" -q update --error-on=any &&
        apt-get "${options[@]}" -q source --download-only "$@" || status=$?
    rm -rf "$apt_dir"
    return "$status"
}

# Builds SDL2, SDL2_image and Dear ImGui (the lab's panel, with its SDL2 and SDL_Renderer
# backends) for the browser once, keyed by their versions and emscripten's,
# in the project's cache outside the repository, and prints the prefix. A build that stops half
# way leaves only a temporary folder with its log, never a prefix that looks complete. The steps
# and a line of progress every WEB_PROGRESS_SECONDS (20) go to standard error; the output of the
# tools goes to the log, whose step that failed is shown when the build fails.
web_sdl_prefix() {
    local sdl_version image_version imgui_version emscripten_version
    sdl_version=$(web_source_version libsdl2-dev)
    image_version=$(web_source_version libsdl2-image-dev)
    imgui_version=$(web_source_version libimgui-dev)
    emscripten_version=$(dpkg-query -W -f='${Version}' emscripten)
    local cache
    cache=$(platform_cache)
    local prefix="$cache/sdl-web_sdl2-${sdl_version}_image-${image_version}_imgui-${imgui_version}_emscripten-${emscripten_version}"
    if [ -e "$prefix/complete" ]; then
        echo "$prefix"
        return 0
    fi

    local work
    if ! mkdir -p "$cache" || ! work=$(mktemp -d "$cache/building.XXXXXX"); then
        echo "Cannot make a folder for the browser SDL build in $cache" >&2
        return 1
    fi
    local log=$work/build.log
    echo "Building SDL2, SDL2_image and Dear ImGui for the browser, once (several minutes);" \
        "log: $log" >&2
    # The build's own output goes to the log; the pipe to the progress lines closes when the
    # build ends. Its status is written down, since a pipeline gives only the last one's.
    {
        status=0
        (web_build_sdl "$work" "$sdl_version" "$image_version" "$imgui_version") 3>&2 \
            >"$log" 2>&1 || status=$?
        echo "$status" >"$work/status"
    } | web_progress "$log"
    if [ "$(cat "$work/status" 2>/dev/null)" != 0 ]; then
        echo "The browser SDL build failed while $(web_log_step "$log"); from $log:" >&2
        web_log_cause "$log" >&2
        return 1
    fi
    touch "$work/prefix/complete"
    # A run beside this one may have finished first; its prefix is as good as this one.
    if ! mv -T "$work/prefix" "$prefix" 2>/dev/null && [ ! -e "$prefix/complete" ]; then
        echo "Cannot move the browser SDL build to $prefix" >&2
        return 1
    fi
    rm -rf "$work"
    echo "Built SDL2, SDL2_image and Dear ImGui for the browser in $prefix" >&2
    echo "$prefix"
}

# web_step NAME COMMAND...: one step of the SDL build, named on the terminal (descriptor 3)
# and in the log, where the progress lines and the failure message find it.
web_step() {
    local name=$1
    shift
    echo "  $name" >&3
    echo "== $name"
    "$@"
}

# The step the log has reached.
web_log_step() {
    sed -n 's/^== //p' "$1" | tail -n 1
}

# The lines of the log's last step that give a failure's cause (apt's errors and warnings,
# the compiler's and the build tools' errors), or its last lines when none looks like one.
web_log_cause() {
    local step
    step=$(awk '/^== /{ text = "" } { text = text $0 "\n" } END { printf "%s", text }' "$1" |
        tail -n +2)
    local cause
    cause=$(grep -E -i -m 12 '^(E|W|Err):|error|fail|cannot|not found|no such' <<<"$step")
    if [ -n "$cause" ]; then
        echo "$cause"
    else
        tail -n 20 <<<"$step"
    fi
}

# Reads standard input until it closes, and meanwhile says every WEB_PROGRESS_SECONDS which
# step the log has reached and how far Ninja is with it.
web_progress() {
    local log=$1 started=$SECONDS status count
    while true; do
        status=0
        read -r -t "${WEB_PROGRESS_SECONDS:-20}" || status=$?
        if [ "$status" -le 128 ]; then
            return 0
        fi
        count=$(awk '/^== /{ count = "" } /^\[[0-9]+\/[0-9]+\]/{ count = $1 } END { print count }' \
            "$log")
        echo "  ... $(web_log_step "$log")${count:+ $count}, $((SECONDS - started)) s so far" >&2
    done
}

# web_build_sdl WORK SDL_VERSION IMAGE_VERSION IMGUI_VERSION: fetches, unpacks and installs into
# WORK/prefix.
# Each step waits for the one before: the caller tests the status, and there `set -e` would be
# ignored.
web_build_sdl() {
    local work=$1 sdl_version=$2 image_version=$3 imgui_version=$4
    cd "$work" &&
        web_step "fetching Debian's SDL2, SDL2_image and Dear ImGui sources" \
            web_fetch_sources "libsdl2=$sdl_version" "libsdl2-image=$image_version" \
            "imgui=$imgui_version" &&
        web_step "unpacking them" web_unpack_sources || return 1

    local jobs
    jobs=$(nproc)
    web_step "configuring SDL2" emcmake cmake -S sdl2 -B sdl2-build -G Ninja \
        -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$work/prefix" -DSDL_SHARED=OFF \
        -DSDL_STATIC=ON -DSDL_THREADS=OFF -DSDL_TEST=OFF &&
        web_step "building SDL2" cmake --build sdl2-build --parallel "$jobs" &&
        web_step "installing SDL2" cmake --install sdl2-build || return 1

    # Only PNG, decoded by the bundled stb_image, so no libpng is asked for.
    web_step "configuring SDL2_image" emcmake cmake -S image -B image-build -G Ninja \
        -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$work/prefix" -DBUILD_SHARED_LIBS=OFF \
        -DSDL2_DIR="$work/prefix/lib/cmake/SDL2" -DSDL2IMAGE_VENDORED=ON \
        -DSDL2IMAGE_BACKEND_STB=ON -DSDL2IMAGE_SAMPLES=OFF -DSDL2IMAGE_DEPS_SHARED=OFF \
        -DSDL2IMAGE_AVIF=OFF -DSDL2IMAGE_BMP=OFF -DSDL2IMAGE_GIF=OFF -DSDL2IMAGE_JPG=OFF \
        -DSDL2IMAGE_JXL=OFF -DSDL2IMAGE_LBM=OFF -DSDL2IMAGE_PCX=OFF -DSDL2IMAGE_PNG=ON \
        -DSDL2IMAGE_PNM=OFF -DSDL2IMAGE_QOI=OFF -DSDL2IMAGE_SVG=OFF -DSDL2IMAGE_TGA=OFF \
        -DSDL2IMAGE_TIF=OFF -DSDL2IMAGE_WEBP=OFF -DSDL2IMAGE_XCF=OFF -DSDL2IMAGE_XPM=OFF \
        -DSDL2IMAGE_XV=OFF &&
        web_step "building SDL2_image" cmake --build image-build --parallel "$jobs" &&
        web_step "installing SDL2_image" cmake --install image-build || return 1

    # ImGui's sources have no build of their own; the project's web/imgui/ is one.
    web_step "configuring Dear ImGui" emcmake cmake -S "$WEB_IMGUI_PROJECT" -B imgui-build \
        -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$work/prefix" \
        -DIMGUI_SOURCE="$work/imgui" -DSDL2_DIR="$work/prefix/lib/cmake/SDL2" &&
        web_step "building Dear ImGui" cmake --build imgui-build --parallel "$jobs" &&
        web_step "installing Dear ImGui" cmake --install imgui-build
}

# Unpacks the fetched sources into sdl2/, image/ and imgui/.
web_unpack_sources() {
    mkdir sdl2 image imgui &&
        tar -xf libsdl2_*.orig.tar.* -C sdl2 --strip-components=1 &&
        tar -xf libsdl2-image_*.orig.tar.* -C image --strip-components=1 &&
        tar -xf imgui_*.orig.tar.* -C imgui --strip-components=1
}

# Configures and builds build-web/ (or the folder given) with the web preset, against the
# browser SDL prefix: web_configure_and_build DIR [CMAKE ARGUMENTS...]
web_configure_and_build() {
    local dir=$1
    shift
    local prefix
    prefix=$(web_sdl_prefix)
    # The preset names the prefix's packages: emscripten's own SDL2 package points at its
    # downloading ports.
    PLATFORM_WEB_SDL=$prefix configure_preset web "$dir" "$@"
    build_targets "$dir"
}

# npm with its cache and logs in the project's cache instead of ~/.npm, and without the notice
# of a newer npm.
web_npm() {
    npm --cache="$(platform_cache)/npm" --update-notifier=false "$@"
}

# Installs the npm packages of the tests in DIR once per lock file into the project's cache,
# and links DIR/node_modules to them: later runs, offline ones too, ask the registry nothing.
web_test_packages() {
    local dir=$1
    local cache key
    cache=$(platform_cache)
    key=$(sha256sum "$dir/package-lock.json" | cut -c 1-16)
    local packages=$cache/web-tests-$key
    if [ ! -e "$packages/complete" ]; then
        local work
        if ! mkdir -p "$cache" || ! work=$(mktemp -d "$cache/installing.XXXXXX") ||
            ! cp "$dir/package.json" "$dir/package-lock.json" "$work/"; then
            echo "Cannot make a folder for the browser tests' packages in $cache" >&2
            return 1
        fi
        echo "Installing the browser tests' npm packages into $packages (once per lock file)" >&2
        if ! (cd "$work" && web_npm ci --prefer-offline --no-audit --no-fund --loglevel=error); then
            rm -rf "$work"
            echo "Installing the browser tests' npm packages failed" >&2
            return 1
        fi
        touch "$work/complete"
        # A run beside this one may have finished first; its packages are as good as these.
        if ! mv -T "$work" "$packages" 2>/dev/null && [ ! -e "$packages/complete" ]; then
            echo "Cannot move the browser tests' packages to $packages" >&2
            return 1
        fi
        rm -rf "$work"
    fi
    # A folder that an earlier npm ci filled gives way to the link.
    if [ -d "$dir/node_modules" ] && [ ! -L "$dir/node_modules" ]; then
        rm -rf "$dir/node_modules"
    fi
    ln -sfn "$packages/node_modules" "$dir/node_modules"
}

# Builds build-web/ with the test page as well and runs the browser and Node tests against it
# and the native build folder given: web_run_tests NATIVE_BUILD_DIR
web_run_tests() {
    local native
    native=$(cd "$1" && pwd)
    web_ensure_packages
    web_environment
    web_configure_and_build build-web -DPLATFORM_WEB_NO_SHEET_PAGE=ON
    web_test_packages tests/web
    (
        cd tests/web
        export PLATFORM_NATIVE_BUILD=$native
        PLATFORM_WEB_BUILD=$(cd ../../build-web && pwd)
        export PLATFORM_WEB_BUILD
        # One file at a time: node --test would run them side by side, and the page's frame
        # rate would then share the machine with the other files' replays.
        local file status=0
        for file in *.test.js; do
            node --test "$file" || status=1
        done
        exit "$status"
    )
}
