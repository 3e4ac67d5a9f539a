#!/usr/bin/env bash
# Builds the interface once with Vite, then the host, which packs that build into the
# executable build/driftlantern-desktop. Release without debug information unless
# BUILD_TYPE says otherwise.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/env.sh
build_type="${BUILD_TYPE:-Release}"
npx vite build --config ui/vite.config.ts --logLevel warn
cmake -S host -B build -G Ninja -DCMAKE_BUILD_TYPE="$build_type" >/dev/null
cmake --build build
