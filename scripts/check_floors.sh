#!/bin/bash
# Fails on any #include in src/ that runs to a higher floor, names a folder
# not on any floor, reaches into another folder's commands class, or closes
# a circle between folders of one floor. The floors are in src/floors.txt.
set -euo pipefail
cd "$(dirname "$0")/../src"

declare -A floor_of
n=0
while read -r line; do
    line=${line%%#*}
    [ -z "${line// }" ] && continue
    n=$((n + 1))
    for folder in $line; do floor_of[$folder]=$n; done
done < floors.txt

faults=0
edges=()
for dir in */; do
    dir=${dir%/}
    if [ -z "${floor_of[$dir]:-}" ]; then
        echo "src/$dir: not on any floor in src/floors.txt"
        faults=$((faults + 1))
    fi
done

while IFS=: read -r file lineno target; do
    from=${file%%/*}
    to=${target%%/*}
    [ "$from" = "$to" ] && continue
    [ -z "${floor_of[$from]:-}" ] && continue
    if [ -z "${floor_of[$to]:-}" ]; then
        echo "src/$file:$lineno: includes $target, a folder on no floor"
        faults=$((faults + 1))
    elif [ "${floor_of[$to]}" -gt "${floor_of[$from]}" ]; then
        echo "src/$file:$lineno: includes $target, a higher floor"
        faults=$((faults + 1))
    elif [ "${floor_of[$to]}" -eq "${floor_of[$from]}" ]; then
        if [[ $target == *_commands.h ]]; then
            echo "src/$file:$lineno: includes $target, another subsystem's commands"
            faults=$((faults + 1))
        fi
        edges+=("$to $from")
    fi
done < <(grep -rHnoE '^#include "[a-z_]+/[^"]+"' --include='*.h' --include='*.cpp' . |
         sed -E 's#^\./##; s#:\#include "#:#; s#"$##')

# tsort names the folders of a circle on standard error and fails.
if [ ${#edges[@]} -gt 0 ] && ! loops=$(printf '%s\n' "${edges[@]}" | sort -u | tsort 2>&1 >/dev/null); then
    echo "folders of one floor include each other in a circle:"
    echo "$loops"
    faults=$((faults + 1))
fi

if [ "$faults" -gt 0 ]; then
    echo "check_floors: $faults fault(s)"
    exit 1
fi
echo "check_floors: every include looks down"
