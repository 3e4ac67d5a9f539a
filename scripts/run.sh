#!/usr/bin/env bash
# Installs what is missing, builds, and starts the program.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/env.sh
bash scripts/install-deps.sh
bash scripts/build.sh
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "Driftlantern Desktop needs a graphical session (no DISPLAY or WAYLAND_DISPLAY is set)." >&2
  echo "It was built at build/driftlantern-desktop; start it from a desktop session." >&2
  exit 1
fi
exec ./build/driftlantern-desktop "$@"
