#!/bin/bash
# scripts/check_floors.sh against the ways an include can reach a higher
# floor or another folder's commands class. Each trick is applied to a fresh
# copy of a small tree that passes; the check must then fail and name the
# file the trick touched.
set -euo pipefail
check=$(cd "$(dirname "$0")/../scripts" && pwd)/check_floors.sh
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# A tree that passes: each floor includes only what it may.
make_tree() {
    local root=$1
    mkdir -p "$root/scripts" "$root/src"/{platform,commands,import,bookmarks,fetch,cli,app}
    cp "$check" "$root/scripts/"
    cd "$root/src"
    printf '%s\n' platform commands 'import bookmarks fetch' cli app '' 'bookmarks uses import' >floors.txt
    echo 'target_sources(core PRIVATE worker.cpp)' >fetch/CMakeLists.txt
    echo '#pragma once' >platform/platform.h
    echo 'class CommandContext {};' >commands/command_context.h
    echo '#include "commands/command_context.h"' >import/import_command.h
    echo '#include "platform/platform.h"' >import/scan.h
    echo '#include "import/scan.h"' >bookmarks/bookmark_file.cpp
    echo '#include "commands/command_context.h"' >fetch/fetch_commands.h
    printf '%s\n' '#include "fetch_commands.h"' '#include "platform/platform.h"' '#include <QString>' \
        '#include <sys/stat.h>' >fetch/worker.cpp
    echo '#include "bookmarks/bookmark_file.h"' >cli/job.cpp
    touch bookmarks/bookmark_file.h
    printf '%s\n' '#include "commands/command_context.h"' '#include "fetch/fetch_commands.h"' \
        '#include <import/import_command.h>' 'class MainWindow : public CommandContext {};' >app/main_window.h
    cd - >/dev/null
}

# name | what it does inside src/ | the file the check must name
tricks=(
    "angle brackets|echo '#include <app/main_window.h>' >>fetch/worker.cpp|fetch/worker.cpp"
    "up one folder|echo '#include \"../app/main_window.h\"' >>fetch/worker.cpp|fetch/worker.cpp"
    "down and up again|echo '#include \"fetch/../app/main_window.h\"' >>fetch/worker.cpp|fetch/worker.cpp"
    "dot first|echo '#include \"./../app/main_window.h\"' >>fetch/worker.cpp|fetch/worker.cpp"
    "spaces after the hash|echo '#  include \"app/main_window.h\"' >>fetch/worker.cpp|fetch/worker.cpp"
    "indented with tabs|printf '\t#\tinclude <app/main_window.h>\n' >>fetch/worker.cpp|fetch/worker.cpp"
    "comment before the name|echo '#include /* the window */ \"app/main_window.h\"' >>fetch/worker.cpp|fetch/worker.cpp"
    "comment after the hash|echo '# /* x */ include \"app/main_window.h\"' >>fetch/worker.cpp|fetch/worker.cpp"
    "digraph hash|echo '%:include \"app/main_window.h\"' >>fetch/worker.cpp|fetch/worker.cpp"
    "include_next|echo '#include_next <app/main_window.h>' >>fetch/worker.cpp|fetch/worker.cpp"
    "name behind a macro|printf '#define WINDOW \"app/main_window.h\"\n#include WINDOW\n' >>fetch/worker.cpp|fetch/worker.cpp"
    "a header that is not .h|echo '#include \"app/main_window.h\"' >fetch/parts.inc|fetch/parts.inc"
    "commands class not named *_commands.h|echo '#include \"import/import_command.h\"' >>bookmarks/bookmark_file.cpp|bookmarks/bookmark_file.cpp"
    "commands class from the floor above|echo '#include \"fetch/fetch_commands.h\"' >>cli/job.cpp|cli/job.cpp"
    "commands class by a relative name|echo '#include \"../import/import_command.h\"' >>cli/job.cpp|cli/job.cpp"
    "same floor, not written down|echo '#include \"import/scan.h\"' >>fetch/worker.cpp|fetch/worker.cpp"
    "same floor, in a circle|echo 'import uses bookmarks' >>floors.txt|in a circle"
    "commands class under another name|printf '#include \"commands/command_context.h\"\nclass Importer { explicit Importer(CommandContext&); };\n' >import/importer.h|import/importer.h"
    "a link into another folder|ln -s ../app/main_window.h fetch/window.h|fetch/window.h"
    "an include folder inside src|printf 'target_include_directories(core PRIVATE\n  \${CMAKE_CURRENT_SOURCE_DIR}/../app)\n' >>fetch/CMakeLists.txt|fetch/CMakeLists.txt"
    "a folder on no floor|mkdir web && touch web/client.h|src/web"
)

failures=0
make_tree "$scratch/clean"
if ! output=$("$scratch/clean/scripts/check_floors.sh" 2>&1); then
    echo "the clean tree fails:"
    echo "$output"
    exit 1
fi

n=0
for trick in "${tricks[@]}"; do
    IFS='|' read -r name action expected <<<"$trick"
    n=$((n + 1))
    root="$scratch/trick$n"
    make_tree "$root"
    (cd "$root/src" && eval "$action")
    echo "== $name: $action"
    if output=$("$root/scripts/check_floors.sh" 2>&1); then
        echo "$output"
        echo "FAIL: the check passed"
        failures=$((failures + 1))
    elif ! grep -qF -- "$expected" <<<"$output"; then
        echo "$output"
        echo "FAIL: the check failed without naming $expected"
        failures=$((failures + 1))
    else
        echo "$output"
    fi
done

if [ "$failures" -gt 0 ]; then
    echo "check_floors_test: $failures trick(s) not caught"
    exit 1
fi
echo "check_floors_test: every trick caught"
