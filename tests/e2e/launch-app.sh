#!/bin/sh
# Started by WebKitWebDriver in place of the program (the driver is not our child's parent),
# so the harness can learn the program's process id and exit status. Not used otherwise.
"$DRIFTLANTERN_E2E_BINARY" "$@" &
child=$!
echo "$child" > "$DRIFTLANTERN_E2E_STATE/pid"
trap 'kill -TERM "$child" 2>/dev/null' TERM INT HUP
while :; do
  wait "$child"
  status=$?
  kill -0 "$child" 2>/dev/null || break
done
echo "$status" > "$DRIFTLANTERN_E2E_STATE/status.tmp"
mv "$DRIFTLANTERN_E2E_STATE/status.tmp" "$DRIFTLANTERN_E2E_STATE/status"
exit "$status"
