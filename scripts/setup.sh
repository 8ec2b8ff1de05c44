#!/usr/bin/env bash
# Installs what a fresh Debian machine lacks, then configures the tree in build/. The commands that
# call it build what they need.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(g++ cmake ninja-build pkg-config qt6-base-dev qt6-qpa-plugins qt6-translations-l10n
  fonts-dejavu-core fonts-liberation2 libsqlcipher-dev sqlcipher libgtest-dev libgmock-dev
  libbenchmark-dev poppler-utils xvfb xauth libboost-context-dev libcups2-dev
  cups-daemon cups-client cups-filters qpdf ghostscript)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends "${missing[@]}"
fi

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
