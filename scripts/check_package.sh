#!/bin/bash
# Checks the Debian package $2 built from the build folder $1: it holds
# exactly what `cmake --install` puts into a prefix, its desktop entry and
# AppStream metadata validate, and lintian finds no error.
set -euo pipefail
# File names in Japanese are read and listed alike under any caller locale.
export LC_ALL=C.UTF-8
cd "$(dirname "$0")/.."
BUILD_DIR=$1
DEB=$2

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The files the install rules install and the files the package holds.
cmake --install "$BUILD_DIR" --prefix "$work/install/usr" >/dev/null
(cd "$work/install" && find . ! -type d | sed 's|^\./|/|' | sort) >"$work/installed"
dpkg-deb -c "$DEB" | awk '$1 !~ /^d/ {print $6}' | sed 's|^\./|/|' | sort >"$work/packaged"
if ! diff -u "$work/installed" "$work/packaged"; then
  echo "$0: the package does not hold what the install rules install (- installed, + packaged)" >&2
  exit 1
fi

dpkg-deb -x "$DEB" "$work/root"
desktop-file-validate "$work"/root/usr/share/applications/*.desktop
appstreamcli validate --no-net "$work"/root/usr/share/metainfo/*.metainfo.xml

# Exits non-zero on any error; the warnings it prints are read by people.
lintian --fail-on error --tag-display-limit 0 "$DEB"
echo "$0: $(basename "$DEB") checked"
