# What the install and package tests check of an installed tree; sourced by both.

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# check_installed_tree PREFIX WORK: the tree's layout, then each tool run from WORK, a new
# folder with no sprite sheet in it.
check_installed_tree() {
    local prefix=$1 work=$2
    local data=$prefix/share/platform-test
    local tool
    for tool in platform-replay platform-lab platform-solve platform-check platform-sweep; do
        [ -x "$prefix/bin/$tool" ] || fail "no $tool in $prefix/bin"
    done
    [ -x "$prefix/games/platform-test" ] || fail "no launcher in $prefix/games"
    [ -f "$data/textures/player.png" ] || fail "no sprite sheet in $data/textures"
    [ -f "$data/levels/ledge.tmj" ] || fail "no levels in $data/levels"
    [ -f "$data/README.md" ] && [ -d "$data/docs" ] || fail "no docs in $data"
    [ -f "$prefix/share/man/man6/platform-test.6" ] || fail "no man page of the game"
    for tool in platform-replay platform-lab platform-solve platform-check platform-sweep; do
        [ -f "$prefix/share/man/man1/$tool.1" ] || fail "no man page of $tool"
        [ -f "$prefix/share/bash-completion/completions/$tool" ] || fail "no completion of $tool"
    done
    [ -f "$data/tiled/platform-test.js" ] || fail "no Tiled extension in $data/tiled"

    mkdir -p "$work"
    cd "$work"
    local out err
    # --frames draws with the sheet, which only the installed data folder has; a missing sheet
    # is a message on standard error and frames without the player.
    out=$(printf '20 R\n5 RJ\n' | "$prefix/bin/platform-replay" --level "$data/levels/ledge.tmj" \
        --png path.png --frames frames 2>err.txt) || fail "platform-replay failed: $(cat err.txt)"
    [ ! -s err.txt ] || fail "platform-replay complained: $(cat err.txt)"
    [ "$(printf '%s\n' "$out" | wc -l)" -eq 26 ] || fail "platform-replay printed: $out"
    [ "$(head -c 4 path.png | tail -c 3)" = PNG ] || fail "no picture from --png"
    [ -f frames/frame-000025.png ] || fail "no frames from --frames: $(ls frames)"

    out=$("$prefix/bin/platform-solve" --goal 'posX >= 200' --max-frames 120 2>err.txt) ||
        fail "platform-solve failed: $(cat err.txt)"
    [[ "$out" == *"check posX >= 200"* ]] || fail "platform-solve printed: $out"

    out=$("$prefix/bin/platform-check" --level "$data/levels/level-one.tmj" --runs 20 2>err.txt) ||
        fail "platform-check failed: $(cat err.txt)"
    [[ "$out" == *" passed, 0 failed" ]] || fail "platform-check printed: $out"

    "$prefix/bin/platform-lab" --version >/dev/null || fail "platform-lab --version failed"

    # The Tiled extension linked in as its page says, with Tiled's settings in WORK, finds the
    # installed tools on PATH.
    if command -v tiled >/dev/null; then
        mkdir -p config/tiled/extensions runtime
        chmod 700 runtime
        ln -s "$data/tiled" config/tiled/extensions/platform-test
        HOME=$work XDG_CONFIG_HOME=$work/config XDG_RUNTIME_DIR=$work/runtime TMPDIR=$work \
            QT_QPA_PLATFORM=offscreen PATH=$prefix/bin:$PATH PLATFORM_TEST_BIN= \
            tiled --export-map "Platform Test: with fewest frames" "$data/levels/level-one.tmj" \
            annotated.tmj >tiled.txt 2>&1 || fail "the Tiled extension failed: $(cat tiled.txt)"
        grep -q '"fewest frames"' annotated.tmj || fail "no layer of fewest frames from Tiled"
    fi

    # The game runs until it is closed: it is given a moment, then killed. Started in its data
    # folder, it finds its sheet and says nothing.
    SDL_VIDEODRIVER=dummy timeout -s KILL 2 "$prefix/games/platform-test" >game.txt 2>&1 || true
    [ ! -s game.txt ] || fail "the game, started by its launcher, said: $(cat game.txt)"
    [ -z "$(ls -A "$data" | grep -v '^\(textures\|levels\|docs\|tiled\|README.md\)$')" ] ||
        fail "the game left files in its data folder: $(ls -A "$data")"
    cd - >/dev/null
}
