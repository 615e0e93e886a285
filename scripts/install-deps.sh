#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing Quillow need.
# Only what is missing is installed; sudo is used when not running as root.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools libgl-dev libxcb1-dev libx11-dev libfontconfig-dev
  libpugixml-dev libsqlite3-dev libcurl4-openssl-dev
  fonts-wine
  # the embedded web page viewer, iCalendar
  qt6-webengine-dev libical-dev
  # tests: servers on loopback, the offscreen platform's fonts
  python3 python3-pyftpdlib python3-icalendar openssl fontconfig xvfb xauth dbus desktop-file-utils appstream shared-mime-info
)
if [[ "${1:-}" == "--dev" ]]; then
  # benchmarks and fuzzing
  packages+=(libbenchmark-dev clang libclang-rt-dev curl)
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

echo "Installing: ${missing[*]}"
sudo=()
[[ $(id -u) -ne 0 ]] && sudo=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
