#!/usr/bin/env bash
# Runs every suite, keeps going when one fails, and ends with one line: "N passed, N failed".
set -uo pipefail
build=${1:-build}
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "$root" && mkdir -p "$build" && cd "$build" && pwd)
results="$build/test-results"
rm -rf "$results" && mkdir -p "$results"
expected=(format host-core client client-check e2e desktop)
[ -e "$root/service/CMakeLists.txt" ] && expected+=(service)
export OSTREL_EXPECTED_SUITES=$(IFS=,; echo "${expected[*]}")
export OSTREL_ARTIFACTS="$root/artifacts"
mkdir -p "$OSTREL_ARTIFACTS"

suite() {
  local name=$1
  shift
  echo "=== $name"
  if ! "$@"; then
    echo "--- $name reported failures"
  fi
}

gtest_suite() {
  local name=$1 binary=$2
  if [ ! -x "$binary" ]; then
    echo "missing test binary $binary" >&2
    return 1
  fi
  "$binary" --gtest_brief=1 --gtest_output="json:$results/$name.gtest.json"
}

suite format "$root/scripts/check-format.sh" "$results/format.count.json"
suite host-core gtest_suite host-core "$build/host/core/tests/host_core_tests"
if [ -e "$root/service/CMakeLists.txt" ]; then
  suite service gtest_suite service "$build/service/tests/service_tests"
fi
suite client-unit bash -c "cd '$root/client' && npx vitest run --reporter=default --reporter=json --outputFile.json='$results/client.vitest.json'"
suite client-check "$root/scripts/check-client.sh" "$results/client-check.count.json"
suite e2e "$root/tests/e2e/run.sh" "$build" "$results/e2e.tap"
suite desktop "$root/tests/desktop/run.sh" "$build" "$results/desktop.tap"

node "$root/scripts/test-summary.mjs" "$results"
