#!/usr/bin/env bash
# The man pages and bash completions the build writes from each tool's --help: every option
# --help lists is on the tool's page as man renders it, and completion offers every one, and
# the files of the kind each option takes.
# man_completion_test.sh BUILD_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

# The options of a --help's option lines, short names too, old names refused now aside.
help_options() {
    local help
    help=$("$1" --help)
    printf '%s\n' "$help" | awk '/^  (-[a-zA-Z], )?--[a-z]/ {on = 1} on && /^$/ {exit} on' |
        grep -v '  the old name of ' | grep -oE '^  (-[a-zA-Z], )?--[a-z0-9-]+' |
        tr -d ',' | tr ' ' '\n' | grep -v '^$'
}

tools=(platform-replay platform-lab platform-solve platform-check platform-sweep)
for tool in "${tools[@]}"; do
    page=$build/man/$tool.1
    [ -f "$page" ] || { fail "no man page $page"; continue; }
    # Rendered wide, so that no option is broken over a line, with every kind of hyphen as -.
    text=$(MANWIDTH=200 LC_ALL=C.UTF-8 man -l "$page" 2>/dev/null | col -b | sed 's/\xe2\x80\x90/-/g')
    [[ "$text" == *"$tool - "* ]] || fail "$tool.1 has no NAME line"
    for status in "1 +the answer is no" "2 +bad input" "4 +a file could not be read or written" \
        "130 +stopped by SIGINT, SIGTERM or SIGHUP"; do
        grep -qE "^ +$status" <<<"$text" || fail "$tool.1 lacks the exit status '$status'"
    done
    for option in $(help_options "$build/$tool"); do
        grep -qE -- "(^|[^a-z-])$option([^a-z-]|$)" <<<"$text" || fail "$tool.1 lacks $option"
    done
done
game=$(MANWIDTH=200 man -l "$build/man/platform-test.6" 2>/dev/null | col -b)
for words in "platform-test - " "KEYS" "Left Shift" "textures/player.png"; do
    [[ "$game" == *"$words"* ]] || fail "platform-test.6 lacks '$words'"
done

# Completion, as bash-completion runs it: the words so far and the one under the cursor.
mkdir -p "$scratch/files/folder"
touch "$scratch/files/a.tmj" "$scratch/files/b.script" "$scratch/files/c.txt"
complete_words() {
    local tool=$1
    shift
    (
        cd "$scratch/files"
        source /usr/share/bash-completion/bash_completion
        source "$build/bash-completion/$tool"
        COMP_WORDS=("$tool" "$@")
        COMP_CWORD=$#
        COMP_LINE="${COMP_WORDS[*]}"
        COMP_POINT=${#COMP_LINE}
        COMPREPLY=()
        "_${tool//-/_}" "$tool" "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
        [ ${#COMPREPLY[@]} -eq 0 ] || printf '%s\n' "${COMPREPLY[@]}" | sort | tr '\n' ' '
    )
}
for tool in "${tools[@]}"; do
    [ -f "$build/bash-completion/$tool" ] || { fail "no completion of $tool"; continue; }
    offered=" $(complete_words "$tool" -)"
    for option in $(help_options "$build/$tool"); do
        [[ "$offered" == *" $option "* ]] || fail "$tool's completion lacks $option: $offered"
    done
done
[[ " $(complete_words platform-check --fr)" == " --frames-per-run " ]] ||
    fail "platform-check offers an old name: $(complete_words platform-check --fr)"

# What each kind of value completes to, in a folder of one file of each kind and a folder.
while IFS='|' read -r tool words expected; do
    read -ra split <<<"$words"
    got=$(complete_words "$tool" "${split[@]}" "")
    [ "$got" = "$expected" ] || fail "$tool $words: completed '$got', not '$expected'"
done <<'CASES'
platform-replay|--level|a.tmj folder 
platform-replay|--ghost|b.script folder 
platform-replay|--frames|folder 
platform-replay|--png|a.tmj b.script c.txt folder 
platform-replay|--every|
platform-replay|--last|b.script folder 
platform-lab|--record|a.tmj b.script c.txt folder 
platform-solve|--from|b.script folder 
platform-solve|--goal|
platform-check|--out|folder 
platform-check|--level|a.tmj folder 
CASES
[ "$(complete_words platform-replay --level=)" = "a.tmj folder " ] ||
    fail "--level= completed '$(complete_words platform-replay --level=)'"

[ "$failures" -eq 0 ] || exit 1
echo "man pages and completions passed"
