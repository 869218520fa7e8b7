#!/usr/bin/env bash
# Desktop tests: the real `ostrel` executable under Xvfb, in a private session bus.
set -uo pipefail
build=$(cd "${1:-build}" && pwd)
tap=$2
here=$(cd "$(dirname "$0")" && pwd)
shift 2 || true
# Test files may be named to run only those; all of them otherwise.
files=("$@")
[ ${#files[@]} -gt 0 ] || files=("$here"/*.test.mjs)
export OSTREL_BIN="$build/bin/ostrel"
export NO_AT_BRIDGE=1
export OSTREL_ARTIFACTS=${OSTREL_ARTIFACTS:-$here/../../artifacts}
mkdir -p "$OSTREL_ARTIFACTS/desktop"
xvfb-run -a -s "-screen 0 1920x1080x24" dbus-run-session -- \
  node --test --test-concurrency=1 \
  --test-reporter=tap --test-reporter-destination="$tap" \
  --test-reporter=spec --test-reporter-destination=stdout \
  "${files[@]}"
