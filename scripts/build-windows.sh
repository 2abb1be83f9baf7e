#!/usr/bin/env bash
# Cross-builds Tolka for 64-bit Windows on Debian 12, from Debian's packages and source
# packages only, and lays out a folder that runs on Windows as it is, its zip and an installer.
#
# Usage: scripts/build-windows.sh
#   TOLKA_WINDOWS_CACHE  where the libraries built for Windows are kept and reused
#                        (default ~/.cache/tolka-windows); delete it to rebuild them
#   TOLKA_JOBS           parallel build jobs (default: the number of cores)
#
# The first run builds Qt (qtbase), SQLite (and its shell, for the tests), libxlsxwriter and
# mdbtools for mingw into the cache; later runs only rebuild Tolka. Tolka's build and what it
# produces go to build-windows/.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cache="${TOLKA_WINDOWS_CACHE:-$HOME/.cache/tolka-windows}"
jobs="${TOLKA_JOBS:-$(nproc 2>/dev/null || echo 2)}"
out="$here/build-windows"
toolchain="$here/cmake/mingw-w64-x86_64.cmake"
host=x86_64-w64-mingw32
prefix="$cache/prefix"   # SQLite, libxlsxwriter, mdbtools for Windows
qt="$cache/qt"           # Qt for Windows
export TOLKA_WINDOWS_CACHE="$cache"

# shellcheck source=scripts/packages.sh
source "$here/scripts/packages.sh"

step() { echo "== $*"; }

step "Paquets Debian"
install_missing \
  build-essential cmake ninja-build pkg-config dpkg-dev \
  g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix mingw-w64-tools libz-mingw-w64-dev \
  qt6-base-dev qt6-base-dev-tools qt6-translations-l10n \
  tcl autoconf automake libtool bison flex gawk \
  nsis zip curl patch groff-base

mkdir -p "$cache/src" "$cache/build" "$cache/stamps" "$prefix/bin" "$prefix/lib" "$prefix/include"

# apt-get source needs deb-src lines: the same mirrors and suites as the binary packages.
enable_sources() {
  if [ -n "$(apt-cache showsrc qt6-base 2>/dev/null | head -1)" ]; then
    return
  fi
  step "Sources Debian (deb-src)"
  if [ -f /etc/apt/sources.list.d/debian.sources ]; then
    sed -e 's/^Types: deb$/Types: deb-src/' /etc/apt/sources.list.d/debian.sources \
      | as_root tee /etc/apt/sources.list.d/tolka-deb-src.sources >/dev/null
  else
    grep -h '^deb ' /etc/apt/sources.list | sed 's/^deb /deb-src /' \
      | as_root tee /etc/apt/sources.list.d/tolka-deb-src.list >/dev/null
  fi
  as_root apt-get update
}

# source_dir PACKAGE: the unpacked Debian source of PACKAGE (patches applied), fetched once.
source_dir() {
  local dir
  dir="$(find "$cache/src" -maxdepth 1 -type d -name "$1-[0-9]*" | sort | tail -1)"
  if [ -z "$dir" ]; then
    (cd "$cache/src" && apt-get source "$1" >&2)
    dir="$(find "$cache/src" -maxdepth 1 -type d -name "$1-[0-9]*" | sort | tail -1)"
  fi
  [ -n "$dir" ] && echo "$dir"
}

done_once() { [ -f "$cache/stamps/$1" ]; }
mark_done() { touch "$cache/stamps/$1"; }

enable_sources

# SQLite: Debian's source holds no amalgamation; its build makes one (with tclsh), which is
# then compiled as a DLL. Qt's SQLite driver links it (-system-sqlite).
if ! done_once sqlite; then
  step "SQLite"
  src="$(source_dir sqlite3)"
  rm -rf "$cache/build/sqlite" && mkdir -p "$cache/build/sqlite"
  (cd "$cache/build/sqlite" && "$src/configure" >/dev/null && make -j "$jobs" sqlite3.c >/dev/null)
  $host-gcc-posix -O2 -shared -DSQLITE_THREADSAFE=1 -DSQLITE_ENABLE_COLUMN_METADATA \
    -DSQLITE_API='__declspec(dllexport)' "$cache/build/sqlite/sqlite3.c" \
    -o "$prefix/bin/libsqlite3-0.dll" -Wl,--out-implib,"$prefix/lib/libsqlite3.dll.a"
  cp "$cache/build/sqlite/sqlite3.h" "$prefix/include/"
  mark_done sqlite
fi

# SQLite's shell, sqlite3.exe: the tests under Wine use it as another program holding or
# changing the database, as Debian's sqlite3 does for the Linux build. Not shipped.
if ! done_once sqlite-shell; then
  step "SQLite : sqlite3.exe pour les tests"
  src="$(source_dir sqlite3)"
  rm -rf "$cache/build/sqlite-shell" && mkdir -p "$cache/build/sqlite-shell"
  (cd "$cache/build/sqlite-shell" && "$src/configure" >/dev/null && make -j "$jobs" shell.c >/dev/null)
  $host-gcc-posix -O2 "$cache/build/sqlite-shell/shell.c" -I"$prefix/include" -L"$prefix/lib" -lsqlite3 \
    -o "$prefix/bin/sqlite3.exe"
  mark_done sqlite-shell
fi

# Qt: qtbase only, its own copies of the image and font libraries, no OpenGL, D-Bus or ICU.
# Debian's source lacks wintab.h, hence no tablet events. The host tools (moc, rcc, uic)
# are Debian's own Qt of the same version.
if ! done_once qtbase; then
  step "Qt (qtbase), quelques minutes"
  src="$(source_dir qt6-base)"
  rm -rf "$cache/build/qtbase" && mkdir -p "$cache/build/qtbase"
  (
    cd "$cache/build/qtbase"
    "$src/configure" -prefix "$qt" -release -shared \
      -xplatform win32-g++ -device-option CROSS_COMPILE=$host- -qt-host-path /usr \
      -nomake examples -nomake tests -no-opengl -no-dbus -no-icu \
      -qt-zlib -qt-libpng -qt-libjpeg -qt-freetype -qt-harfbuzz -qt-pcre -system-sqlite -sql-sqlite \
      -no-sql-odbc -no-sql-psql -no-sql-mysql -no-feature-network -no-feature-xml \
      -- -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
      -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake -DFEATURE_tabletevent=OFF
    cmake --build . --parallel "$jobs"
    cmake --install .
  ) >"$cache/build/qtbase.log" 2>&1 || { tail -40 "$cache/build/qtbase.log"; exit 1; }
  mark_done qtbase
  # Installed into the cache: its build folder (some gigabytes) is of no further use.
  rm -rf "$cache/build/qtbase"
fi

# libxlsxwriter: its own minizip and MD5 (Debian links the system's, which mingw lacks).
if ! done_once libxlsxwriter; then
  step "libxlsxwriter"
  src="$(source_dir libxlsxwriter)"
  rm -rf "$cache/build/libxlsxwriter"
  cmake -S "$src" -B "$cache/build/libxlsxwriter" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_SHARED_LIBS=ON \
    -DUSE_SYSTEM_MINIZIP=OFF >/dev/null
  cmake --build "$cache/build/libxlsxwriter" --parallel "$jobs" >/dev/null
  cmake --install "$cache/build/libxlsxwriter" >/dev/null
  mark_done libxlsxwriter
fi

# mdbtools: Debian's source package when the mirror serves it; otherwise the upstream
# source of release 1.0.1 that Debian's pool keeps, refused unless its SHA-256 is the one
# pinned here. Either is patched for mingw (scripts/windows/mdbtools-mingw.patch).
mdbtools_pool="pool/main/m/mdbtools/mdbtools_1.0.1.orig.tar.gz"
mdbtools_sha256=750cbf793bf5b7e296fdc359124393a0aef89ee663b7741ba4b1ca2ce30b3b37
mdbtools_source() {
  local dir tarball mirror
  if dir="$(source_dir mdbtools)"; then
    echo "$dir"
    return
  fi
  dir="$cache/src/mdbtools-1.0.1"
  if [ ! -d "$dir" ]; then
    mirror="$(sed -n 's/^URIs: //p' /etc/apt/sources.list.d/debian.sources 2>/dev/null | head -1)"
    mirror="${mirror:-http://deb.debian.org/debian}"
    tarball="$cache/src/$(basename "$mdbtools_pool")"
    echo "apt-get source mdbtools impossible : $mirror/$mdbtools_pool" >&2
    curl -fsSL -o "$tarball" "$mirror/$mdbtools_pool" >&2 || { rm -f "$tarball"; return 1; }
    if ! echo "$mdbtools_sha256  $tarball" | sha256sum -c --status; then
      echo "$tarball : SHA-256 $(sha256sum "$tarball" | cut -d' ' -f1), attendu $mdbtools_sha256 ; refusé." >&2
      rm -f "$tarball"
      return 1
    fi
    tar -xzf "$tarball" -C "$cache/src" || return 1
  fi
  echo "$dir"
}

# mdbtools (libmdb, for the Access import) without GLib: its configure replaces GLib with
# a small implementation of its own (--disable-glib). Only the library is built.
if ! done_once mdbtools; then
  step "mdbtools"
  src="$(mdbtools_source)" || { echo "Source de mdbtools indisponible : l'import Access ne peut être construit." >&2; exit 1; }
  rm -rf "$cache/build/mdbtools" && cp -a "$src" "$cache/build/mdbtools"
  (
    cd "$cache/build/mdbtools"
    patch -p1 --forward <"$here/scripts/windows/mdbtools-mingw.patch"
    autoreconf -fi
    ./configure --host=$host --prefix="$prefix" --disable-glib --disable-man \
      --enable-shared --disable-static CC=$host-gcc-posix
    make -C src/libmdb -j "$jobs"
    make -C src/libmdb install
    make -C include install
    mkdir -p "$prefix/lib/pkgconfig" && cp libmdb.pc "$prefix/lib/pkgconfig/"
  ) >"$cache/build/mdbtools.log" 2>&1 || { tail -40 "$cache/build/mdbtools.log"; exit 1; }
  mark_done mdbtools
fi

step "Tolka"
cmake -S "$here" -B "$out/build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
  -DCMAKE_BUILD_TYPE=Release -DCMAKE_PREFIX_PATH="$qt" \
  -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
  -DCMAKE_CROSSCOMPILING_EMULATOR=wine -DTOLKA_BENCH=OFF >/dev/null
cmake --build "$out/build" --parallel "$jobs"

version="$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$out/build/CMakeCache.txt")"
comments="$(sed -n 's/^TOLKA_VERSION_COMMENTS:STRING=//p' "$out/build/CMakeCache.txt")"
name="Tolka-$version"
dist="$out/$name"

step "Dossier $dist"
rm -rf "$dist" && mkdir -p "$dist/platforms" "$dist/sqldrivers" "$dist/styles" "$dist/translations"
cp "$out/build/bin/tolka.exe" "$out/build/bin/tolka-cli.exe" "$dist/"
# qwindows for the application; qoffscreen for tolka-cli.exe, which lays out its PDF
# documents on Qt's offscreen platform.
cp "$qt/plugins/platforms/qwindows.dll" "$qt/plugins/platforms/qoffscreen.dll" "$dist/platforms/"
cp "$qt/plugins/sqldrivers/qsqlite.dll" "$dist/sqldrivers/"
cp "$qt/plugins/styles/qwindowsvistastyle.dll" "$dist/styles/"
cp /usr/share/qt6/translations/qtbase_fr.qm "$dist/translations/"
# Qt finds its plugins beside the programs and its translations in translations/.
printf '[Paths]\r\nPrefix=.\r\nPlugins=.\r\nTranslations=translations\r\n' >"$dist/qt.conf"
# The manual pages of both programs, as man shows them, for the Start menu's "Lisez-moi": plain
# text (no bold or underline), UTF-8 with a byte order mark and CR LF, as Notepad reads it.
{
  printf '\xef\xbb\xbf'
  for page in tolka tolka-cli; do
    sed "s/@PROJECT_VERSION@/$version/g" "$here/resources/linux/man/$page.1" \
      | LC_ALL=C.UTF-8 groff -k -man -Tutf8 -P-c -P-b -P-u
  done
} | sed 's/$/\r/' >"$dist/Lisez-moi.txt"

# Every DLL that the programs and plugins import, found among those built here and mingw's
# runtime; the others are Windows's own.
dll_dirs=("$qt/bin" "$prefix/bin" "/usr/lib/gcc/$host/12-posix" "/usr/$host/lib")
pending=("$dist"/*.exe "$dist"/*/*.dll)
while [ ${#pending[@]} -gt 0 ]; do
  file="${pending[0]}"
  pending=("${pending[@]:1}")
  for dll in $($host-objdump -p "$file" | sed -n 's/^\s*DLL Name: //p'); do
    [ -e "$dist/$dll" ] && continue
    for d in "${dll_dirs[@]}"; do
      if [ -f "$d/$dll" ]; then
        cp "$d/$dll" "$dist/"
        pending+=("$dist/$dll")
        break
      fi
    done
  done
done
$host-strip --strip-unneeded "$dist"/*.exe "$dist"/*.dll "$dist"/*/*.dll

step "Archive et installateur"
zip_file="$out/$name-windows-x64.zip"
rm -f "$zip_file"
(cd "$out" && zip -qr "$zip_file" "$name")
setup_file="$out/$name-setup.exe"
LC_ALL=C.UTF-8 makensis -V2 -DVERSION="$version" -DCOMMENTS="$comments" -DSOURCE="$dist" -DICON="$here/resources/tolka.ico" -DOUTFILE="$setup_file" "$here/scripts/windows/tolka.nsi"

echo "$zip_file"
echo "$setup_file"
