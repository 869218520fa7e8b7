#!/usr/bin/env bash
# svelte-check and tsc over the client, counted as one check.
set -uo pipefail
out=$1
cd "$(dirname "$0")/../client"
if npm run --silent check; then
  echo '{"passed": 1, "failed": 0}' > "$out"
else
  echo '{"passed": 0, "failed": 1}' > "$out"
  exit 1
fi
