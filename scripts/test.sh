#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: host unit tests (ctest),
# interface unit tests (vitest) and end-to-end tests against the real program.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh
ctest --test-dir build --output-on-failure
npx vitest run --config ui/vitest.config.ts
npx vitest run --config tests/e2e/vitest.config.ts
