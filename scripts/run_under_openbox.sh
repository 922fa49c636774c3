#!/bin/bash
# Runs a command on a private X server (Xvfb, first free display) managed by
# the openbox window manager, with DISPLAY and QT_QPA_PLATFORM=xcb set; stops
# both afterwards and exits with the command's status.
set -euo pipefail

for tool in Xvfb openbox wmctrl; do
  command -v "$tool" >/dev/null || { echo "$0: $tool is missing (scripts/install_deps.sh installs it)" >&2; exit 1; }
done

work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

# Waits up to ten seconds for a condition given as a command.
wait_for() {
  for _ in $(seq 100); do "$@" && return 0; sleep 0.1; done
  return 1
}

# Xvfb writes the display number it took to fd 3 once it accepts clients.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
pids+=($!)
if ! wait_for test -s "$work/display"; then
  echo "$0: Xvfb did not start" >&2; cat "$work/xvfb.log" >&2; exit 1
fi
export DISPLAY=":$(head -n1 "$work/display")"

openbox --sm-disable >"$work/openbox.log" 2>&1 &
pids+=($!)
if ! wait_for wmctrl -m >/dev/null 2>&1; then
  echo "$0: openbox did not start" >&2; cat "$work/openbox.log" >&2; exit 1
fi

export QT_QPA_PLATFORM=xcb
status=0
"$@" || status=$?
exit "$status"
