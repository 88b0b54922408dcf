#!/usr/bin/env bash
# Run on an X display (cmake/on_display.sh): starts the game's window and prints its WM_CLASS once
# the window is up (polled for at most 60 s), then lets the game end.
#   window_class.sh LUMIVALE DATA_DIR
set -uo pipefail
"$1" --frames 600 --data-dir "$2" >/dev/null 2>&1 &
game=$!
for _ in $(seq 1 600); do
  id="$(xwininfo -root -tree 2>/dev/null | awk '/"Lumivale"/ { print $1; exit }')"
  if [ -n "$id" ]; then
    xprop -id "$id" WM_CLASS
    break
  fi
  kill -0 "$game" 2>/dev/null || break
  sleep 0.1
done
kill "$game" 2>/dev/null
wait "$game" 2>/dev/null
exit 0
