#!/usr/bin/env bash
# Builds the Debian package of Tolka and checks it:
#   1. `cmake --install` into a staging folder (DESTDIR), its layout checked and validated
#      with desktop-file-validate and appstreamcli;
#   2. `cpack -G DEB`, giving build-deb/tolka_VERSION_amd64.deb;
#   3. with --fresh: a minimal Debian 12 made with debootstrap (kept in TOLKA_DEBIAN_ROOT,
#      by default ~/.cache/tolka-debian, and copied for each test), where
#      `apt-get install ./tolka_*.deb` must bring every dependency, then the menu entry's
#      command starts the application (its database made in ~/Documents/Tolka), tolka-cli
#      imports an Access file, and a database left in ~/.local/share/Tolka/Tolka by an earlier
#      version is moved into ~/Documents/Tolka.
# Usage: scripts/package-linux.sh [--fresh]
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
jobs="${TOLKA_JOBS:-$(nproc 2>/dev/null || echo 2)}"
build="$here/build-deb"
fresh=false
[ "${1:-}" = "--fresh" ] && fresh=true

# shellcheck source=scripts/packages.sh
source "$here/scripts/packages.sh"

step() { echo "== $*"; }
fail() { echo "ÉCHEC : $*" >&2; exit 1; }

step "Paquets Debian"
install_missing build-essential cmake pkg-config qt6-base-dev zlib1g-dev dpkg-dev file \
  desktop-file-utils appstream lintian
$fresh && install_missing debootstrap

step "Construction"
# Debian's build flags with every hardening option (stack protector, fortified functions,
# read-only relocations bound at load time); the binaries are stripped when packed.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DTOLKA_BENCH=OFF \
  -DCMAKE_CXX_FLAGS="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)" \
  -DCMAKE_EXE_LINKER_FLAGS="$(dpkg-buildflags --get LDFLAGS)" >/dev/null
cmake --build "$build" --target tolka tolka-cli tolka_packaging_files -j "$jobs"

step "Installation dans un dossier de transit (DESTDIR)"
cmake -DBUILD_DIR="$build" -DSTAGE="$build/stage" -P "$here/tests/install/check_install.cmake"
desktop-file-validate "$build/stage/usr/share/applications/fr.tolka.Tolka.desktop"
appstreamcli validate --no-net "$build/stage/usr/share/metainfo/fr.tolka.Tolka.metainfo.xml"

step "Paquet .deb"
(cd "$build" && cpack -G DEB >/dev/null)
deb="$(ls "$build"/tolka_*_amd64.deb)"
dpkg-deb --field "$deb" Package Version Architecture Depends Recommends

step "lintian"
# No error and no warning; the informational tags are printed for the record.
lintian_status=0
lintian_report="$(lintian --fail-on error,warning --display-info "$deb" 2>&1)" || lintian_status=$?
grep -v '^running with root privileges' <<<"$lintian_report" || true
[ "$lintian_status" -eq 0 ] || fail "lintian refuse le paquet"

if $fresh; then
  root="${TOLKA_DEBIAN_ROOT:-$HOME/.cache/tolka-debian}"
  mirror="$(sed -n 's/^URIs: //p' /etc/apt/sources.list.d/debian.sources 2>/dev/null | head -1)"
  mirror="${mirror:-http://deb.debian.org/debian}"
  step "Debian 12 minimal ($root)"
  if [ ! -x "$root/usr/bin/apt-get" ]; then
    as_root debootstrap --variant=minbase bookworm "$root" "$mirror" >/dev/null
  fi
  # A fresh copy each time, so that nothing of an earlier install is left.
  as_root rm -rf "$root.test"
  as_root cp -a "$root" "$root.test"
  as_root cp "$deb" "$root.test/tmp/"
  as_root chroot "$root.test" apt-get update -q >/dev/null
  as_root chroot "$root.test" env DEBIAN_FRONTEND=noninteractive \
    apt-get install -y -q "/tmp/$(basename "$deb")" >/dev/null
  command="$(sed -n 's/^Exec=//p' "$root.test/usr/share/applications/fr.tolka.Tolka.desktop")"
  step "Lancement de « $command » (écran virtuel offscreen)"
  # A first start opens the configuration window and waits; having created the database in
  # the user's documents folder (the program's folder is /usr/bin), it is still running when
  # the timeout ends it.
  status=0
  as_root chroot "$root.test" env QT_QPA_PLATFORM=offscreen HOME=/root XDG_DATA_HOME= \
    timeout 20 $command || status=$?
  [ "$status" -eq 124 ] || fail "$command s'est arrêté (code $status)"
  [ -f "$root.test/root/Documents/Tolka/vaviveruv2.mdb" ] || fail "$command n'a pas créé sa base dans ~/Documents/Tolka"
  [ ! -e "$root.test/root/.local/share/Tolka" ] || fail "$command a écrit dans ~/.local/share/Tolka"
  as_root chroot "$root.test" tolka-cli --help >/dev/null
  # The Access import, through the libmdb the package depends on.
  as_root cp "$here/tests/data/legacy/scenario-double.mdb" "$root.test/tmp/"
  as_root chroot "$root.test" env QT_QPA_PLATFORM=offscreen tolka-cli --dir /tmp/import \
    import-access /tmp/scenario-double.mdb >/dev/null 2>&1 || fail "tolka-cli import-access a échoué"
  [ -f "$root.test/tmp/import/vaviveruv2.mdb" ] || fail "tolka-cli import-access n'a pas créé de base"
  # A database left by an earlier version in the user's data folder moves to the documents folder.
  as_root mkdir -p "$root.test/tmp/ancien/.local/share/Tolka/Tolka"
  as_root cp "$root.test/tmp/import/vaviveruv2.mdb" "$root.test/tmp/ancien/.local/share/Tolka/Tolka/"
  info="$(as_root chroot "$root.test" env HOME=/tmp/ancien XDG_DATA_HOME= XDG_CONFIG_HOME= tolka-cli info 2>&1)" \
    || fail "tolka-cli info a échoué : $info"
  grep -q '^base: /tmp/ancien/Documents/Tolka/vaviveruv2.mdb$' <<<"$info" || fail "base non déplacée : $info"
  [ ! -e "$root.test/tmp/ancien/.local/share/Tolka/Tolka/vaviveruv2.mdb" ] || fail "l'ancienne base est restée"
  as_root rm -rf "$root.test"
fi

echo "$deb"
