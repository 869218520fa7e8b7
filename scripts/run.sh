#!/usr/bin/env bash
# Starts the local service with its data in the user's data folder (a demo project on the first
# start), then the desktop application pointed at it. Without a display the service keeps
# running for a browser.
set -euo pipefail
build=$1
data_dir=$2
port=$3
mkdir -p "$data_dir"

service_log=$(mktemp)
"$build/service/ostrel-service" --data-dir "$data_dir" --listen "127.0.0.1:$port" --seed-demo \
  --outbox-page \
  > >(tee "$service_log") 2>&1 &
service=$!
trap 'kill "$service" 2>/dev/null || true; wait "$service" 2>/dev/null || true; rm -f "$service_log"' EXIT

for _ in $(seq 1 100); do
  grep -q "listening on" "$service_log" && break
  if ! kill -0 "$service" 2>/dev/null; then
    echo "The service did not start." >&2
    exit 1
  fi
  sleep 0.1
done
# Sign-up codes and reset links are not really sent on this machine: they wait in the outbox.
echo "Mail sent by the service (sign-up codes, reset links): https://localhost:$port/outbox"

if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  echo "No display: the desktop application cannot open here."
  echo "The service keeps running for a browser at https://localhost:$port (Ctrl+C stops it)."
  wait "$service"
  exit 0
fi

# Let the desktop open ostrel:// links with this build.
apps="${XDG_DATA_HOME:-$HOME/.local/share}/applications"
mkdir -p "$apps"
sed "s|@OSTREL_BIN@|$(realpath "$build/bin/ostrel")|" packaging/com.ostrel.app.desktop.in > "$apps/com.ostrel.app.desktop"
if command -v xdg-mime >/dev/null; then
  xdg-mime default com.ostrel.app.desktop x-scheme-handler/ostrel || true
fi

OSTREL_SERVICE_ORIGIN="https://localhost:$port" OSTREL_SERVICE_CA="$data_dir/tls/cert.pem" "$build/bin/ostrel"
