#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: host unit tests (ctest), interface
# unit tests (vitest, in Node and in Chromium) and end-to-end tests against the real program.
# Every suite runs even when an earlier one fails; the last line sums them up, and the exit
# status is non-zero when anything failed.
set -uo pipefail
cd "$(dirname "$0")/.."
source scripts/env.sh
bash scripts/install-deps.sh || exit 1
bash scripts/build.sh || exit 1

results="$PWD/build/test-results"
rm -rf "$results" && mkdir -p "$results"
passed=0
failed=0
status=0

echo "== Host unit tests (ctest)"
ctest --test-dir build --output-on-failure | tee "$results/ctest.txt"
[ "${PIPESTATUS[0]}" -eq 0 ] || status=1
summary=$(grep -Eo '[0-9]+ tests failed out of [0-9]+' "$results/ctest.txt" | tail -1)
if [ -n "$summary" ]; then
  f=$(echo "$summary" | awk '{print $1}')
  t=$(echo "$summary" | awk '{print $6}')
  passed=$((passed + t - f))
  failed=$((failed + f))
else
  failed=$((failed + 1))
fi

run_vitest() {
  local name="$1" config="$2"
  echo "== $name (vitest --config $config)"
  npx vitest run --config "$config" --reporter=default --reporter=json \
    --outputFile.json="$results/$name.json" || status=1
  local counts
  counts=$(node -e '
    try {
      const r = JSON.parse(require("fs").readFileSync(process.argv[1], "utf8"));
      console.log(`${r.numPassedTests} ${r.numFailedTests + (r.success ? 0 : r.numFailedTests ? 0 : 1)}`);
    } catch { console.log("0 1"); }' "$results/$name.json")
  passed=$((passed + ${counts% *}))
  failed=$((failed + ${counts#* }))
}

run_vitest ui-unit ui/vitest.config.ts
[ -f ui/vitest.browser.config.ts ] && run_vitest ui-browser ui/vitest.browser.config.ts
run_vitest e2e tests/e2e/vitest.config.ts

[ "$failed" -eq 0 ] || status=1
echo "$passed passed, $failed failed"
exit "$status"
