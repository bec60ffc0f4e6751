#!/usr/bin/env bash
# Writes the bash completion of a tool from its --help, whose option lines its option table
# prints: each option, and for a value a file of the kind its line names (a .tmj map, a
# .script, a folder, any file), or nothing for a number or a text; after the options, the
# script the usage line takes. An option's old name, refused now, is not offered.
# bash-completion.sh TOOL BINARY OUTPUT
set -euo pipefail
tool=$1 binary=$2 output=$3
help=$("$binary" --help)

# The option lines: from the first to the blank line that ends them.
lines=$(printf '%s\n' "$help" | awk '/^  (-[a-zA-Z], )?--[a-z]/ {on = 1} on && /^$/ {exit} on')
options=() tmj=() scripts=() folders=() files=() values=()
while IFS= read -r line; do
    [[ "$line" =~ ^\ \ (-[a-zA-Z],\ )?(--[a-z][a-z0-9-]*)(\ ([A-Z=]+))?\ \ +(.*)$ ]] || continue
    name=${BASH_REMATCH[2]} value=${BASH_REMATCH[4]} text=${BASH_REMATCH[5]}
    [[ "$text" == "the old name of "* ]] && continue
    options+=("$name")
    [ -n "${BASH_REMATCH[1]}" ] && options+=("${BASH_REMATCH[1]%, }")
    case $value in
        "") ;;
        FILE) if [[ "$text" == *".tmj"* ]]; then tmj+=("$name"); else files+=("$name"); fi ;;
        SCRIPT) scripts+=("$name") ;;
        DIR) folders+=("$name") ;;
        *) values+=("$name") ;;
    esac
done <<<"$lines"
[ ${#options[@]} -gt 0 ] || { echo "${0##*/}: no options in $tool --help" >&2; exit 1; }
usage=$(printf '%s\n' "$help" | sed -n '1,/^$/p')
takes_script=$([[ "$usage" == *"[SCRIPT]"* ]] && echo yes || echo no)

join() { local IFS='|'; echo "$*"; }
function=_${tool//-/_}
{
    echo "# bash completion of $tool, written from its --help by the build."
    echo "$function() {"
    echo '    local cur prev words cword split'
    echo '    _init_completion -s || return'
    echo '    case $prev in'
    [ ${#tmj[@]} -gt 0 ] && echo "        $(join "${tmj[@]}")) _filedir tmj; return ;;"
    [ ${#scripts[@]} -gt 0 ] && echo "        $(join "${scripts[@]}")) _filedir script; return ;;"
    [ ${#folders[@]} -gt 0 ] && echo "        $(join "${folders[@]}")) _filedir -d; return ;;"
    [ ${#files[@]} -gt 0 ] && echo "        $(join "${files[@]}")) _filedir; return ;;"
    [ ${#values[@]} -gt 0 ] && echo "        $(join "${values[@]}")) return ;;"
    echo '    esac'
    echo '    $split && return'
    echo '    if [[ $cur == -* ]]; then'
    echo "        COMPREPLY=(\$(compgen -W '${options[*]}' -- \"\$cur\"))"
    echo '        return'
    echo '    fi'
    [ "$takes_script" = yes ] && echo '    _filedir script'
    echo '}'
    echo "complete -F $function $tool"
} >"$output.tmp"
mv "$output.tmp" "$output"
