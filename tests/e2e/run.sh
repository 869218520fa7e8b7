#!/usr/bin/env bash
# End-to-end tests: headless Chromium (Debian's) against a fresh ostrel-service.
#   tests/e2e/run.sh <build-dir> <tap-file>
set -uo pipefail
build=$(cd "${1:-build}" && pwd)
tap=$2
here=$(cd "$(dirname "$0")" && pwd)
export OSTREL_SERVICE_BIN=${OSTREL_SERVICE_BIN:-$build/service/ostrel-service}
export OSTREL_ARTIFACTS=${OSTREL_ARTIFACTS:-$here/../../artifacts}
mkdir -p "$OSTREL_ARTIFACTS/e2e"
# Installs only when the lock file changed since the last install.
if [ ! -e "$here/node_modules/.install-stamp" ] || [ "$here/package-lock.json" -nt "$here/node_modules/.install-stamp" ]; then
  (cd "$here" && npm ci --no-audit --no-fund) || exit 1
  touch "$here/node_modules/.install-stamp"
fi
node "$here/runner.mjs" "$tap"
