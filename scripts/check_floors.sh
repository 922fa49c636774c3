#!/bin/bash
# Fails on any include in src/ that runs to a higher floor, names a folder not
# on any floor, reaches into another folder's commands class, or uses a folder
# of its own floor that src/floors.txt does not allow. An include is found
# however it is spelled: <dir/…> or "dir/…", relative ("../dir/…",
# "dir/../other/…"), with spaces or a comment around the #include, or hidden
# behind a macro (which is refused, since it cannot be read). Links inside
# src/ and include folders that point into a subfolder of src/ are refused
# too, as they would let a bare name reach another folder.
set -euo pipefail
cd "$(dirname "$0")/../src"

declare -A floor_of
declare -A may_use
top=0
uses=()
while read -r line; do
    line=${line%%#*}
    [ -z "${line// }" ] && continue
    if [[ $line == *" uses "* ]]; then
        read -r user _ used <<<"$line"
        for folder in $used; do
            may_use["$user $folder"]=1
            uses+=("$folder $user")
        done
        continue
    fi
    top=$((top + 1))
    for folder in $line; do floor_of[$folder]=$top; done
done < floors.txt

faults=0
fault() {
    echo "$1"
    faults=$((faults + 1))
}

for dir in */; do
    dir=${dir%/}
    [ -z "${floor_of[$dir]:-}" ] && fault "src/$dir: not on any floor in src/floors.txt"
done

is_commands_class() {
    [[ ${1##*/} == *_command.h || ${1##*/} == *_commands.h ]]
}

# Every include of src/ as "file line name folder", the folder of src/ it
# reaches (or "-" for a header from outside), or "? file line text" for one
# that cannot be read. A quoted name is looked for beside the including file
# first, as the compiler does, then in src/, the public include folder.
includes() {
    grep -rHnE '^[[:space:]]*(#|%:)[[:space:]]*(/\*.*\*/[[:space:]]*)*include' \
        --exclude=floors.txt --exclude=CMakeLists.txt . |
        awk -v files="$(find . -type f | sed 's#^\./##')" '
        function normalized(path,    parts, n, i, kept, k, out) {
            n = split(path, parts, "/")
            k = 0
            for (i = 1; i <= n; i++) {
                if (parts[i] == "" || parts[i] == ".") continue
                if (parts[i] == "..") { if (k == 0) return ""; k--; continue }
                kept[++k] = parts[i]
            }
            out = ""
            for (i = 1; i <= k; i++) out = out (i > 1 ? "/" : "") kept[i]
            return out
        }
        function folder(path,    f) {
            if (index(path, "/") == 0) return ""
            f = substr(path, 1, index(path, "/") - 1)
            return (f in folders) ? f : ""
        }
        BEGIN {
            n = split(files, list, "\n")
            for (i = 1; i <= n; i++) {
                exists[list[i]] = 1
                if (index(list[i], "/")) folders[substr(list[i], 1, index(list[i], "/") - 1)] = 1
            }
        }
        {
            sub(/^\.\//, "")
            file = $0; sub(/:.*/, "", file)
            rest = substr($0, length(file) + 2)
            line = rest; sub(/:.*/, "", line)
            text = substr(rest, length(line) + 2)
            gsub(/\/\*([^*]|\*+[^*\/])*\*+\//, " ", text)
            if (!match(text, /include(_next)?[ \t]*("[^"]+"|<[^>]+>)/)) {
                print "?", file, line, text
                next
            }
            spelled = substr(text, RSTART, RLENGTH)
            sub(/^include(_next)?[ \t]*/, "", spelled)
            quote = substr(spelled, 1, 1)
            name = substr(spelled, 2, length(spelled) - 2)
            to = ""
            if (quote == "\"") {
                dir = file; sub(/\/[^\/]*$/, "", dir)
                path = normalized(dir "/" name)
                if (path != "" && (path in exists)) to = folder(path)
            }
            if (to == "") to = folder(normalized(name))
            print file, line, name, (to == "" ? "-" : to)
        }'
}

while read -r file lineno name to; do
    if [ "$file" = "?" ]; then
        fault "src/$lineno:$name: an include the check cannot read: $to"
        continue
    fi
    from=${file%%/*}
    [ "$to" = - ] || [ "$from" = "$to" ] && continue
    [ -z "${floor_of[$from]:-}" ] && continue
    if [ -z "${floor_of[$to]:-}" ]; then
        fault "src/$file:$lineno: includes $name, a folder on no floor"
    elif [ "${floor_of[$to]}" -gt "${floor_of[$from]}" ]; then
        fault "src/$file:$lineno: includes $name, a higher floor"
    elif is_commands_class "$name" && [ "${floor_of[$from]}" -ne "$top" ]; then
        fault "src/$file:$lineno: includes $name, another folder's commands class"
    elif [ "${floor_of[$to]}" -eq "${floor_of[$from]}" ] && [ -z "${may_use["$from $to"]:-}" ]; then
        fault "src/$file:$lineno: includes $name, but src/floors.txt does not let $from use $to"
    fi
done < <(includes)

# A command class is known by its file name, so one cannot hide under another.
while IFS= read -r header; do
    from=${header%%/*}
    [ "${floor_of[$from]:-0}" -eq "$top" ] && continue
    grep -qE '(class|struct)[[:space:]]+CommandContext[[:space:]]*[{:]' "$header" && continue
    is_commands_class "$header" ||
        fault "src/$header: a commands class (it takes a CommandContext) in a file not named *_command.h or *_commands.h"
done < <(grep -rlw --include='*.h' CommandContext . | sed 's#^\./##')

while IFS= read -r link; do
    fault "src/${link#./}: a link; a file in src/ is its own folder's"
done < <(find . -type l)

# An include folder inside src/ would let a bare name reach another folder.
while IFS= read -r cmake; do
    while IFS= read -r call; do
        fault "src/${cmake#./}: $call: an include folder inside src/"
    done < <(tr '\n' ' ' <"$cmake" | grep -oE 'include_directories[[:space:]]*\([^)]*\)' |
             grep -E 'CMAKE_CURRENT_(SOURCE|LIST)_DIR|src/[A-Za-z_]|\.\./|[[:space:]]\.[[:space:])/]' || true)
done < <(find . -name CMakeLists.txt)

# tsort names the folders of a circle on standard error and fails.
if [ ${#uses[@]} -gt 0 ] && ! loops=$(printf '%s\n' "${uses[@]}" | sort -u | tsort 2>&1 >/dev/null); then
    fault "folders of one floor use each other in a circle (src/floors.txt):"
    echo "$loops"
fi

if [ "$faults" -gt 0 ]; then
    echo "check_floors: $faults fault(s)"
    exit 1
fi
echo "check_floors: every include looks down"
