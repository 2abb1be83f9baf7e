#!/usr/bin/env bash
# Installs the Debian packages Tolka needs (only those missing), then configures and builds.
# Usage: scripts/setup.sh [BUILD_DIR]   (default: build)
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build_dir="${1:-$here/build}"
# shellcheck source=scripts/packages.sh
source "$here/scripts/packages.sh"

packages=(
  build-essential cmake pkg-config
  qt6-base-dev libqt6sql6-sqlite libsqlite3-dev zlib1g-dev qt6-translations-l10n libxlsxwriter-dev
  mdbtools-dev
  libbenchmark-dev
  fonts-dejavu-core
  unzip p7zip-full poppler-utils
  clang-format
  sqlite3
)

install_missing "${packages[@]}"

jobs="$(nproc 2>/dev/null || echo 2)"
cmake -S "$here" -B "$build_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$build_dir" -j "$jobs"
