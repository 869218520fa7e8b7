#!/usr/bin/env bash
# Installs the Debian packages every build and test needs, only when some are missing,
# so a second run costs one dpkg query.
set -euo pipefail

packages=(
  # toolchain
  build-essential cmake ninja-build pkg-config clang-format
  # host
  libgtk-3-dev libwebkit2gtk-4.1-dev libnotify-dev libbrotli-dev libsodium-dev
  libcurl4-openssl-dev libarchive-dev nlohmann-json3-dev libpsl-dev
  # the StatusNotifier tray item, for desktops whose tray does not embed XEmbed icons
  libayatana-appindicator3-dev
  # service
  libcpp-httplib-dev libsqlite3-dev libssl-dev
  # desktop integration (the ostrel:// scheme handler)
  xdg-utils
  # tests
  googletest libgtest-dev xvfb xauth xdotool imagemagick chromium dbus trayer dunst
  fonts-dejavu-core
  # the desktop tests' stand-in StatusNotifier watcher
  python3-gi
  # update signing: the release tool and the updater's tests sign with the real minisign
  minisign
  # the end-to-end tests render exported PDFs to PNG to look at them, and read QR codes back
  poppler-utils
  zbar-tools
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if ((${#missing[@]})); then
  echo "Installing Debian packages: ${missing[*]}"
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

if ! command -v node >/dev/null || [ "$(node -p 'process.versions.node.split(".")[0]')" -lt 20 ]; then
  echo "Node.js 20 or later is required (found: $(node --version 2>/dev/null || echo none))." >&2
  exit 1
fi
