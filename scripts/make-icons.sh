#!/usr/bin/env bash
# Renders the icon files kept in resources/ from resources/tolka.svg: the window icon
# (tolka.png), the PNG sizes of the Linux icon theme (icons/tolka-N.png) and the Windows
# icon (tolka.ico). Run it after changing the SVG, then commit what it wrote.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
res="$here/resources"

# shellcheck source=scripts/packages.sh
source "$here/scripts/packages.sh"
install_missing librsvg2-bin icoutils

mkdir -p "$res/icons"
for size in 16 24 32 48 64 128 256; do
  rsvg-convert -w "$size" -h "$size" "$res/tolka.svg" -o "$res/icons/tolka-$size.png"
done
cp "$res/icons/tolka-256.png" "$res/tolka.png"
icotool -c -o "$res/tolka.ico" "$res/icons/tolka-"{16,24,32,48,64}.png -r "$res/icons/tolka-256.png"
echo "$res/tolka.ico"
