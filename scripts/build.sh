#!/usr/bin/env bash
# Builds the interface once with Vite, then the host, which packs that build into the executable.
set -euo pipefail
cd "$(dirname "$0")/.."
build_type="${BUILD_TYPE:-Release}"
npx vite build --config ui/vite.config.ts --logLevel warn
cmake -S host -B build -G Ninja -DCMAKE_BUILD_TYPE="$build_type" >/dev/null
cmake --build build
