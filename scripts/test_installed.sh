#!/bin/bash
# The installed program as a new user would meet it: the Debian package $1
# unpacked into a temporary root, run by an ordinary user created for the
# test with a fresh home, the window on the X server of DISPLAY (run it
# under scripts/run_under_openbox.sh). Leaves the machine as it found it:
# the user, its home and the temporary root are removed at the end.
set -euo pipefail
cd "$(dirname "$0")/.."
DEB=$(realpath "$1")
TITLE="ﾓﾙﾌｪのお気に入り"

if [ "$(id -u)" -ne 0 ]; then
  echo "$0: SKIPPED: creating the test user needs root (useradd); run as root or with sudo"
  exit 0
fi
: "${DISPLAY:?$0: no X server; run it under scripts/run_under_openbox.sh}"

fail() { echo "$0: FAILED: $*" >&2; exit 1; }
wait_for() {
  for _ in $(seq 100); do "$@" && return 0; sleep 0.1; done
  return 1
}

work=$(mktemp -d)
chmod 755 "$work"
user="vuvtest$$"
window_pid=""
cleanup() {
  if [ -n "$window_pid" ]; then
    kill "$window_pid" 2>/dev/null || true
    wait "$window_pid" 2>/dev/null || true
  fi
  # What still runs as the test user is the test's own: the session bus and
  # the accessibility services it started.
  if id "$user" >/dev/null 2>&1; then
    for pid in $(ps -u "$user" -o pid=); do kill "$pid" 2>/dev/null || true; done
    for _ in $(seq 50); do [ -z "$(ps -u "$user" -o pid=)" ] && break; sleep 0.1; done
  fi
  if id "$user" >/dev/null 2>&1; then
    userdel --remove "$user" 2>&1 | grep -v "mail spool" >&2 || true
    ! id "$user" >/dev/null 2>&1 || echo "$0: the test user $user could not be removed" >&2
  fi
  rm -rf "$work"
}
trap cleanup EXIT

dpkg-deb -x "$DEB" "$work/root"
root="$work/root"
# One id names the desktop entry, its icon and the AppStream metadata.
entry=$(echo "$root"/usr/share/applications/*.desktop)
app_id=$(basename "$entry" .desktop)
[ "$(sed -n 's/^Icon=//p' "$entry")" = "$app_id" ] || fail "the entry's icon is not $app_id"
[ -f "$root/usr/share/icons/hicolor/scalable/apps/$app_id.svg" ] || fail "no icon $app_id.svg"
grep -q "<id>$app_id</id>" "$root/usr/share/metainfo/$app_id.metainfo.xml" || fail "no metadata of $app_id"
# The package brings what a Japanese window needs: Qt's Japanese texts for
# its standard dialogs and a Japanese font.
depends=$(dpkg-deb -f "$DEB" Depends)
for needed in qt6-translations-l10n "fonts-ipafont-gothic | fonts-japanese-gothic"; do
  [[ ", $depends," == *", $needed,"* ]] || fail "the package does not depend on $needed: $depends"
done
# The window's texts are drawn with the first of its font families
# (src/widgets/japanese_font.cpp) that fontconfig knows; that font must
# cover Japanese, else the window is empty boxes.
mapfile -t families < <(grep -o 'QStringLiteral("[^"]*")' src/widgets/japanese_font.cpp | sed 's/^QStringLiteral("//; s/")$//')
used=""
for family in "${families[@]}"; do
  if [ -n "$(fc-list ":family=$family" family)" ]; then used=$family; break; fi
done
[ -n "$used" ] || fail "none of the window's fonts is installed (${families[*]})"
fc-match -f '%{lang}\n' "$used:lang=ja" | tr '|' '\n' | grep -qx ja || fail "the window's font $used has no Japanese coverage"
fc-list ":family=$used:lang=ja" family | grep -q . || fail "fontconfig has no $used with Japanese coverage"
# What the user runs lies where the user can read it, whoever owns the checkout.
cp tests/data/firefox_bookmarks.html "$work/bookmarks.html"
cp scripts/window_reader.py "$work/"
# Stands in for the desktop's opener: notes what the program asks to open.
mkdir "$work/bin"
printf '#!/bin/sh\necho "$1" >>"$HOME/opened"\n' >"$work/bin/xdg-open"
chmod -R a+rX "$work/bookmarks.html" "$work/window_reader.py" "$work/bin"
chmod a+x "$work/bin/xdg-open"
useradd --create-home --home-dir "$work/home" --shell /bin/sh "$user"
home="$work/home"
# Qt's runtime folder, else it makes one in /tmp that outlives the test.
runtime="$work/runtime"
install -d -m 700 -o "$user" -g "$user" "$runtime"
data="$home/.local/share/vuvure"
touch "$work/before"
sleep 1  # file times after this are later than the stamp's

# Runs a command as the test user with a clean environment (in this
# process, so that $! of a command started in the background is its own).
session_bus=""
as_user() {
  setpriv --reuid="$user" --regid="$user" --init-groups env -i HOME="$home" USER="$user" PATH="$work/bin:/usr/bin:/bin" LANG=C.UTF-8 \
    XDG_RUNTIME_DIR="$runtime" DISPLAY="$DISPLAY" QT_QPA_PLATFORM=xcb XDG_DATA_DIRS="$root/usr/share:/usr/share" \
    QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 ${session_bus:+DBUS_SESSION_BUS_ADDRESS="$session_bus"} "$@"
}
vuvure="$root/usr/bin/vuvure"

version=$(dpkg-deb -f "$DEB" Version)
shown=$(as_user "$vuvure" --version)
[ "$shown" = "vuvure ${version%-*}" ] || fail "--version says '$shown', the package is $version"
[ ! -e "$data" ] || fail "--version made $data"

as_user "$vuvure" --import-bookmarks "$work/bookmarks.html" >"$work/import.out" ||
  fail "--import-bookmarks ended with $? ($(cat "$work/import.out"))"
added=$(sed -n 's/^追加した項目: //p' "$work/import.out")
[ "${added:-0}" -gt 0 ] || fail "the import added nothing: $(cat "$work/import.out")"
[ -s "$data/mizuoidata.txt" ] || fail "the import wrote no $data/mizuoidata.txt"

# A session bus of the user's own, on which the window offers itself to
# screen readers; the test reads the count in its status bar from there.
session_bus=$(as_user dbus-daemon --session --fork --print-address=1)
as_user "$vuvure" &
window_pid=$!
window_id() { wmctrl -l | awk -v t="$TITLE" 'index($0, t) {print $1; exit}'; }
has_window() { [ -n "$(window_id)" ]; }
wait_for has_window || fail "the window did not appear: $(wmctrl -l)"
wid=$(window_id)
# An X11 desktop matches the window to its entry by the window's class, and
# shows the icon the program found in the installed icon theme.
class=$(sed -n 's/^StartupWMClass=//p' "$entry")
xprop -id "$wid" WM_CLASS | grep -q "\"$class\"\$" || fail "the window's class is not $class of $entry: $(xprop -id "$wid" WM_CLASS)"
has_icon() { xprop -id "$wid" _NET_WM_ICON | grep -q "Icon ("; }
wait_for has_icon || fail "the window shows no icon"
status_text=$(as_user "$work/window_reader.py" status) || fail "the status bar cannot be read"
[[ "$status_text" =~ ^\ *${added}件$ ]] || fail "the status bar says '$status_text', the import added $added"
# The help command opens the installed help page.
as_user "$work/window_reader.py" choose ヘルプ 説明書 || fail "the help command cannot be chosen"
help_page="file://$root/usr/share/vuvure/vuvure_00.html"
wait_for grep -qxF "$help_page" "$home/opened" || fail "the help command did not open $help_page: $(cat "$home/opened" 2>&1)"
wmctrl -i -c "$wid"
status=0
wait "$window_pid" || status=$?
window_pid=""
[ "$status" -eq 0 ] || fail "the window ended with $status"

# The user's files are in the user's data folder, written on closing, and
# nothing was written into the installed tree.
for file in mizuoidata.txt vuvure.ini; do
  [ -s "$data/$file" ] || fail "no $data/$file"
done
[ "$(stat -c %U "$data")" = "$user" ] || fail "$data does not belong to the user"
[ ! -e "$data/vuvure.lock" ] || fail "the lock was left in $data"
written=$(find "$root" -newer "$work/before")
[ -z "$written" ] || fail "written into the installed tree: $written"
[ "$(ls "$root/usr/bin")" = vuvure ] || fail "files beside the executable: $(ls "$root/usr/bin")"

# The manual page is where man looks.
MANPATH="$root/usr/share/man" man -w vuvure >/dev/null || fail "man does not find vuvure(1)"
echo "$0: the installed program works for a new user (status bar: '$status_text')"
