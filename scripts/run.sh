#!/bin/bash
# Installs what is missing, builds, and starts the program from its build folder.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install_deps.sh
scripts/build.sh build
exec build/vuvure
