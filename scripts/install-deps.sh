#!/usr/bin/env bash
# Installs what building and testing need on Debian 12: system packages (only those
# missing) and the npm packages from the lock file.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(
  build-essential cmake ninja-build pkg-config
  libwebkit2gtk-4.1-dev libgtk-3-dev libsecret-1-dev libbrotli-dev nlohmann-json3-dev libgtest-dev
  xvfb xauth dbus dbus-x11 gnome-keyring webkit2gtk-driver xdotool
  nodejs npm fonts-dejavu-core fonts-inter fonts-cantarell chromium
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then
    echo "Installing system packages needs root: using sudo for apt-get (${missing[*]})." >&2
    SUDO=sudo
  fi
  $SUDO apt-get update -q
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

# npm ci only when the installed tree does not match the lock file.
if [ ! -f node_modules/.package-lock.json ] || ! cmp -s package-lock.json node_modules/.lock-stamp; then
  npm ci --no-audit --no-fund
  cp package-lock.json node_modules/.lock-stamp
fi
