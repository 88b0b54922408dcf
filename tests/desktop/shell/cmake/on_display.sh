#!/usr/bin/env bash
# Runs a command on a virtual X display of its own:
#
#   on_display.sh "-screen 0 1920x1080x24" COMMAND [ARG...]
#
# Xvfb picks the display number itself (-displayfd) and holds it from the
# moment it is chosen, so runs started at the same moment, by one test run
# or by two, never share a display (xvfb-run -a can give both the same
# number). The exit status is the command's; 1 when no display started.
set -euo pipefail
screen="$1"
shift
numfile="$(mktemp)"
# shellcheck disable=SC2086 # the screen option is words on purpose
Xvfb -displayfd 3 -nolisten tcp $screen 3>"$numfile" 2>/dev/null &
server=$!
# shellcheck disable=SC2317 # called by the trap
cleanup() {
  kill "$server" 2>/dev/null || true
  wait "$server" 2>/dev/null || true
  rm -f "$numfile"
}
trap cleanup EXIT
number=""
for _ in $(seq 600); do
  number="$(tr -dc 0-9 <"$numfile")"
  if [ -n "$number" ] && grep -q $'\n' "$numfile"; then break; fi
  if ! kill -0 "$server" 2>/dev/null; then break; fi
  number=""
  sleep 0.1
done
if [ -z "$number" ]; then
  echo "on_display.sh: Xvfb did not start" >&2
  exit 1
fi
status=0
DISPLAY=":$number" "$@" || status=$?
exit "$status"
