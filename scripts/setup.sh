#!/usr/bin/env bash
# Installs the Debian packages Tolka needs (only those missing), then configures and builds.
# Usage: scripts/setup.sh [BUILD_DIR [CMAKE_OPTION...]]   (default: build, RelWithDebInfo)
# A new build folder uses Ninja; the options given after it override the defaults.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build_dir="${1:-$here/build}"
shift || true
# shellcheck source=scripts/packages.sh
source "$here/scripts/packages.sh"

packages=(
  build-essential cmake ninja-build pkg-config ccache
  qt6-base-dev libqt6sql6-sqlite libsqlite3-dev zlib1g-dev qt6-translations-l10n libxlsxwriter-dev
  mdbtools-dev
  libbenchmark-dev
  fonts-dejavu-core
  unzip p7zip-full poppler-utils
  chromium
  libreoffice-calc-nogui
  clang-format
  sqlite3
)

install_missing "${packages[@]}"

# A folder configured earlier keeps its generator.
generator=()
[ -f "$build_dir/CMakeCache.txt" ] || generator=(-G Ninja)
jobs="$(nproc 2>/dev/null || echo 2)"
cmake -S "$here" -B "$build_dir" "${generator[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
cmake --build "$build_dir" -j "$jobs"
