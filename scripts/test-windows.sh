#!/usr/bin/env bash
# Tests the Windows build of scripts/build-windows.sh under Wine:
#   1. the test programs that open no window, run by CTest through Wine;
#   2. tolka-cli.exe of the program folder on one establishment, then on an Access file of the
#      former program that it imports, every generated file compared byte for byte with those
#      of the Linux build for the same database or the same Access file;
#   3. tolka.exe on a virtual display (Xvfb): screenshots of the main window and the charges
#      window in build-windows/screenshots/, with each of Qt's two font engines;
#   4. the installer: its version (name, version information, uninstall entry) that of the
#      programs, silent install (/S), the "Lisez-moi" shortcut, a database made by the installed
#      tolka-cli.exe in Documents\Tolka, silent uninstall, which leaves that folder in place.
# Usage: scripts/test-windows.sh   (TOLKA_WINDOWS_CACHE and TOLKA_JOBS as for the build)
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cache="${TOLKA_WINDOWS_CACHE:-$HOME/.cache/tolka-windows}"
jobs="${TOLKA_JOBS:-$(nproc 2>/dev/null || echo 2)}"
out="$here/build-windows"
host=x86_64-w64-mingw32

# shellcheck source=scripts/packages.sh
source "$here/scripts/packages.sh"

step() { echo "== $*"; }
fail() { echo "ÉCHEC : $*" >&2; exit 1; }

version="$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$out/build/CMakeCache.txt" 2>/dev/null || true)"
[ -n "$version" ] || fail "lancer d'abord scripts/build-windows.sh"
dist="$out/Tolka-$version"
setup_file="$out/Tolka-$version-setup.exe"

step "Paquets Debian"
install_missing wine wine64 xvfb xauth xdotool imagemagick sqlite3 locales unzip cmake build-essential binutils perl

# Wine takes the user's regional settings from the Linux locale, which must exist. A freshly
# installed locales package lists every locale commented out in /etc/locale.gen; fr_FR.UTF-8
# is enabled there (added when the list lacks it), so that a later locale-gen keeps it.
have_french_locale() { locale -a 2>/dev/null | grep -qi '^fr_FR\.utf-\?8$'; }
if ! have_french_locale; then
  if grep -q '^# *fr_FR\.UTF-8 UTF-8' /etc/locale.gen 2>/dev/null; then
    as_root sed -i 's/^# *\(fr_FR\.UTF-8 UTF-8\)/\1/' /etc/locale.gen
  elif ! grep -q '^fr_FR\.UTF-8 UTF-8' /etc/locale.gen 2>/dev/null; then
    echo 'fr_FR.UTF-8 UTF-8' | as_root tee -a /etc/locale.gen >/dev/null
  fi
  as_root locale-gen
  have_french_locale || fail "la locale fr_FR.UTF-8 n'a pas pu être générée"
fi
export LANG=fr_FR.UTF-8 LC_ALL=fr_FR.UTF-8

# A Wine prefix of our own, without the Mono and Gecko downloads it would offer.
export WINEPREFIX="$cache/wine" WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  step "Préfixe Wine $WINEPREFIX"
  wineboot -i >/dev/null 2>&1
  wineserver -w
fi
# Whatever an earlier run left of this prefix.
wineserver -k 2>/dev/null || true

# winpath PATH: the Windows name of a Linux path (Wine's drive Z: is /).
winpath() { local p="$1"; echo "Z:${p//\//\\}"; }

step "Programmes de test (sans fenêtre) sous Wine"
# Each test program that CTest lists, run through Wine from the build folder: Wine finds the
# DLLs through WINEPATH and Qt its plugins through QT_PLUGIN_PATH. Not through CTest itself:
# the Wine services that the first program starts would hold its output pipes open. Under
# Wine, Qt Test writes its report to the debugger channel, so each report goes to a file.
# The programs that judge what Tolka writes with Linux programs (unzip, 7z, pdftotext,
# chromium) are left to the Linux build; those that run sqlite3 beside Tolka find the build's
# sqlite3.exe.
reports="$out/test-reports"
rm -rf "$reports" && mkdir -p "$reports"
mapfile -t programs < <(ctest --test-dir "$out/build" -N --label-exclude gui \
  --exclude-regex '^(tst_zip_writer|tst_export|tst_export_faults|tst_pdf|tst_workbook|tst_other_locale|tst_dashboard|tst_printed_page)$' | sed -n 's/^ *Test *#[0-9]*: //p')
export WINEPATH="$(winpath "$cache/qt/bin");$(winpath "$cache/prefix/bin");$(winpath "/usr/lib/gcc/$host/12-posix");$(winpath "/usr/$host/lib")"
export QT_PLUGIN_PATH="$(winpath "$cache/qt/plugins")" TOLKA_CLI="$out/build/bin/tolka-cli.exe" \
  TOLKA_APP="$out/build/bin/tolka.exe"
run_program() {
  if LANG=C.UTF-8 LC_ALL=C.UTF-8 wine "$out/build/bin/$1.exe" -o "$(winpath "$reports/$1.txt"),txt" \
    </dev/null >/dev/null 2>&1; then
    echo "   $1 : réussi ($(sed -n 's/^Totals: //p' "$reports/$1.txt"))"
  else
    echo "   $1 : ÉCHEC"
  fi
}
export -f run_program winpath
export out reports
printf '%s\n' "${programs[@]}" | xargs -P "$jobs" -I{} bash -c 'run_program {}' | tee "$reports/summary"
if grep -q 'ÉCHEC' "$reports/summary"; then
  grep -h -E '^(FAIL|QFATAL|   )' "$reports"/*.txt | head -40
  fail "programmes de test en échec sous Wine"
fi
[ "$(wc -l <"$reports/summary")" -eq "${#programs[@]}" ] || fail "programmes de test sans résultat"

step "Scénario tolka-cli : Linux et Windows"
linux_cli="$here/build/bin/tolka-cli"
# The Linux build of the same sources: configured when missing, brought up to date always.
[ -f "$here/build/CMakeCache.txt" ] || cmake -S "$here" -B "$here/build" >/dev/null
cmake --build "$here/build" --target tolka-cli -j "$jobs" >/dev/null
scenario="$out/scenario"
rm -rf "$scenario" && mkdir -p "$scenario/linux" "$scenario/windows"
"$linux_cli" --dir "$scenario/linux" config 750000001 2024 "Centre hospitalier d'Évreux" --breakdown default 2>/dev/null
"$linux_cli" --dir "$scenario/linux" ssi add 1 1 "Médecine polyvalente ; court séjour" >/dev/null
"$linux_cli" --dir "$scenario/linux" ssi add 4 1 "Laboratoire « biologie »" >/dev/null
sqlite3 "$scenario/linux/vaviveruv2.mdb" <"$here/scripts/windows/scenario.sql"
cp "$scenario/linux/vaviveruv2.mdb" "$scenario/windows/"

# run_both LABEL ARGS...: the command on both builds, in the working folders $lin_dir and
# $win_dir (Linux paths), @DIR@ in an argument standing for the working folder and @ACCESS@
# for $access_file; their exit status and their standard output, with the folder's name made
# the same, must agree.
lin_dir="$scenario/linux" win_dir="$scenario/windows" access_file=""
run_both() {
  local label="$1" lin_status=0 win_status=0 win_dir_w win_access
  shift
  win_dir_w="$(winpath "$win_dir")"
  win_access="$(winpath "$access_file")"
  local lin_args=("${@//@DIR@/"$lin_dir"}") win_args=("${@//@DIR@/"$win_dir_w"}")
  lin_args=("${lin_args[@]//@ACCESS@/"$access_file"}")
  win_args=("${win_args[@]//@ACCESS@/"$win_access"}")
  "$linux_cli" --dir "$lin_dir" "${lin_args[@]}" >"$scenario/$label.linux.out" 2>"$scenario/$label.linux.err" \
    || lin_status=$?
  wine "$dist/tolka-cli.exe" --dir "$win_dir_w" "${win_args[@]}" >"$scenario/$label.windows.out" \
    2>"$scenario/$label.windows.err" || win_status=$?
  [ "$lin_status" = "$win_status" ] || fail "$label : code de sortie $lin_status sous Linux, $win_status sous Windows"
  sed "s|$lin_dir|DOSSIER|g" "$scenario/$label.linux.out" >"$scenario/$label.linux.norm"
  tr -d '\r' <"$scenario/$label.windows.out" | sed "s|\\\\|/|g" \
    | sed "s|Z:$win_dir|DOSSIER|g" >"$scenario/$label.windows.norm"
  cmp -s "$scenario/$label.linux.norm" "$scenario/$label.windows.norm" \
    || { diff "$scenario/$label.linux.norm" "$scenario/$label.windows.norm" | head -20; fail "$label : sorties différentes"; }
  echo "   $label : code $lin_status, sorties identiques"
}

# same_files: every CSV file and HTML page of $lin_dir is in $win_dir, byte for byte
# (Windows-1252, CR LF, French numbers), and nothing more; prints how many.
same_files() {
  local f name count=0
  for f in "$lin_dir"/*.csv "$lin_dir"/*.htm; do
    name="$(basename "$f")"
    cmp "$f" "$win_dir/$name" || fail "$name diffère"
    count=$((count + 1))
  done
  [ "$(ls "$win_dir"/*.csv "$win_dir"/*.htm | wc -l)" -eq "$count" ] || fail "fichiers en trop sous Windows"
  echo "$count"
}
run_both info info
run_both ssi-list ssi list
run_both breakdown breakdown
run_both generate generate
run_both render render all
run_both staff-med staff med
run_both staff-nonmed staff nonmed
run_both export export @DIR@/archive.zip

count="$(same_files)"
[ "$count" -ge 16 ] || fail "seulement $count fichiers produits"
# The cells stored by the generation, and the archive of each database: the export's copy is
# made with VACUUM INTO, so its content, not its pages, is the database's.
for side in linux windows; do
  sqlite3 "$scenario/$side/vaviveruv2.mdb" "SELECT numero, ligne, colonne, valeur FROM tableaux ORDER BY 1, 2, 3" \
    >"$scenario/$side.cells"
  unzip -tq "$scenario/$side/archive.zip" >/dev/null || fail "archive $side illisible"
  unzip -p "$scenario/$side/archive.zip" vaviveruv2.mdb >"$scenario/$side.archived.mdb"
  cmp -s <(sqlite3 "$scenario/$side.archived.mdb" .dump) <(sqlite3 "$scenario/$side/vaviveruv2.mdb" .dump) \
    || fail "l'archive $side ne contient pas la base"
done
cmp -s <(sqlite3 "$scenario/linux.archived.mdb" .dump) <(sqlite3 "$scenario/windows.archived.mdb" .dump) \
  || fail "archives Linux et Windows de contenus différents"
cmp "$scenario/linux.cells" "$scenario/windows.cells" || fail "cellules des tableaux différentes"
echo "   $count fichiers identiques octet pour octet, $(wc -l <"$scenario/linux.cells") cellules identiques"

step "Import Access : Linux et Windows"
# A committed Access file of the former program (two establishments, two years each, numbers
# stored as doubles) merged into a new working folder by each build, which then makes the
# tables of the establishment and year it takes from the file; the databases must hold the
# same rows, the files be the same bytes.
lin_dir="$scenario/access-linux" win_dir="$scenario/access-windows"
access_file="$here/tests/data/legacy/scenario-double.mdb"
mkdir -p "$lin_dir" "$win_dir"
run_both import-access import-access @ACCESS@
# The import's report too: its remarks on standard error.
cmp -s "$scenario/import-access.linux.err" <(tr -d '\r' <"$scenario/import-access.windows.err") \
  || fail "import Access : remarques différentes"
run_both access-info info
run_both access-generate generate
run_both access-render render all
run_both access-staff-med staff med
run_both access-staff-nonmed staff nonmed
count="$(same_files)"
[ "$count" -ge 16 ] || fail "import Access : seulement $count fichiers produits"
for side in linux windows; do
  sqlite3 "$scenario/access-$side/vaviveruv2.mdb" .dump >"$scenario/access-$side.dump"
done
cmp -s "$scenario/access-linux.dump" "$scenario/access-windows.dump" \
  || { diff "$scenario/access-linux.dump" "$scenario/access-windows.dump" | head -10; fail "import Access : bases différentes"; }
echo "   $count fichiers identiques octet pour octet, $(grep -c '^INSERT' "$scenario/access-linux.dump") lignes identiques"

step "tolka.exe sous Xvfb"
shots="$out/screenshots"
rm -rf "$shots" && mkdir -p "$shots"
display=":$((90 + RANDOM % 100))"
Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
tolka_pid=""
# Whatever is left of this prefix's programs ends with the script, on a failure too.
trap 'kill $tolka_pid "$xvfb_pid" 2>/dev/null || true; wineserver -k 2>/dev/null || true' EXIT
export DISPLAY="$display"
# A new Wine session, on this display: the commands above leave its services running
# meanwhile, without a display.
wineserver -k 2>/dev/null || true
wineserver -w
sleep 2
# wait_window TITLE: the id of the first visible window of that name, within a minute.
wait_window() {
  local id="" i
  for i in $(seq 60); do
    id="$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -1 || true)"
    [ -n "$id" ] && break
    sleep 1
  done
  [ -n "$id" ] || fail "fenêtre « $1 » absente"
  echo "$id"
}
# screenshots PREFIX [QT_ARGS...]: the main window, then the charges window, in PREFIX-main.png
# and PREFIX-charges.png.
screenshots() {
  local prefix="$1" main_window key
  shift
  wine "$dist/tolka.exe" "$@" --dir "$(winpath "$scenario/windows")" >/dev/null 2>&1 &
  tolka_pid=$!
  main_window="$(wait_window '^Tolka$')"
  sleep 2
  import -window root "$shots/$prefix-main.png"
  # "Traitement" then its first item, "Saisie compta. retraitée", from the keyboard: Alt
  # selects the menu bar, Down opens its first menu, Return takes its first item.
  xdotool windowfocus --sync "$main_window"
  for key in alt Down Return; do
    xdotool key "$key"
    sleep 1
  done
  wait_window '^Saisie des postes de dépenses$' >/dev/null
  sleep 2
  import -window root "$shots/$prefix-charges.png"
  # The whole Wine session ends with the program: a console host left behind would otherwise
  # keep it alive.
  kill "$tolka_pid" 2>/dev/null || true
  wineserver -k 2>/dev/null || true
  wineserver -w
  # The killed program leaves its sign of an open database, which the next one would take for
  # a live program: Wine gives the same process number again in a new session.
  rm -f "$scenario/windows/vaviveruv2.mdb.lock"
  tolka_pid=""
  echo "   $shots/$prefix-main.png"
  echo "   $shots/$prefix-charges.png"
}
# As shipped (Qt's GDI font engine), then with Qt's FreeType engine: under Wine, without
# Windows's own fonts, the GDI engine leaves the amount boxes blank, which the FreeType one
# fills with the same values.
screenshots gdi
screenshots freetype -platform windows:fontengine=freetype
kill "$xvfb_pid" 2>/dev/null || true
trap - EXIT

step "Installateur : /S, version, Lisez-moi, tolka-cli, désinstallation"
# version_value FILE KEY: KEY's text in the version information of a Windows program (the key
# in UTF-16, padded to 32 bits, then its value in UTF-16).
version_value() {
  perl -e '
    open(my $f, "<:raw", $ARGV[0]) or die "$ARGV[0]: $!\n";
    local $/;
    my $data = <$f>;
    my $key = pack("v*", unpack("C*", $ARGV[1]), 0);
    my $at = index($data, $key);
    exit 1 if $at < 0;
    $at += length $key;
    $at++ while $at % 4;
    my @chars;
    while ((my $c = unpack("v", substr($data, $at, 2))) != 0) { push @chars, $c; $at += 2; }
    binmode STDOUT, ":utf8";
    print pack("U*", @chars), "\n";' "$1" "$2"
}
# The installer shows the programs' version: in its name, its version information and the
# uninstall entry; the installed tolka-cli.exe prints it.
setup_version="$(version_value "$setup_file" FileVersion)" || fail "installateur sans version"
[ "$setup_file" = "$out/Tolka-$setup_version-setup.exe" ] || fail "installateur $setup_file de version $setup_version"
for program in tolka tolka-cli; do
  for key in FileVersion ProductVersion Comments; do
    [ "$(version_value "$dist/$program.exe" "$key")" = "$(version_value "$setup_file" "$key")" ] \
      || fail "$key : $program.exe $(version_value "$dist/$program.exe" "$key"), installateur $(version_value "$setup_file" "$key")"
  done
done
setup_comments="$(version_value "$setup_file" Comments)"

start_menu="$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Tolka"
uninstall_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Tolka'
# The user's own folders, not Public's. Wine may link Documents to the home folder: whatever is
# there already is left as it is.
documents="$WINEPREFIX/drive_c/users/$(id -un)/Documents"
appdata="$WINEPREFIX/drive_c/users/$(id -un)/AppData/Roaming"
[ -d "$documents" ] && [ -d "$appdata" ] || fail "dossiers de l'utilisateur absents de $WINEPREFIX"
[ ! -e "$documents/Tolka/vaviveruv2.mdb" ] || fail "une base est déjà dans $documents/Tolka : retirez-la d'abord"
documents_had_tolka=0
[ -e "$documents/Tolka" ] && documents_had_tolka=1
rm -rf "$appdata/Tolka"

wine "$setup_file" /S
installed="$WINEPREFIX/drive_c/Program Files/Tolka"
[ -f "$installed/tolka-cli.exe" ] || fail "tolka-cli.exe absent de $installed"
[ -f "$start_menu/Tolka.lnk" ] || fail "raccourci Tolka du menu Démarrer absent"
display_version="$(wine reg query "$uninstall_key" /v DisplayVersion 2>/dev/null | tr -d '\r' \
  | awk '$1 == "DisplayVersion" { print $3 }')"
[ "$display_version" = "$setup_version" ] || fail "entrée de désinstallation : version « $display_version »"
cli_version="$(wine "C:\\Program Files\\Tolka\\tolka-cli.exe" --version | tr -d '\r')"
[ "$cli_version" = "Tolka $setup_version ($setup_comments)" ] || fail "tolka-cli.exe --version : $cli_version"
echo "   version $setup_version partout : nom, informations de version, désinstallation, --version"

# "Lisez-moi": both manual pages, in UTF-8 with a byte order mark and CR LF, plain text.
readme="$installed/Lisez-moi.txt"
[ -f "$start_menu/Lisez-moi.lnk" ] || fail "raccourci Lisez-moi du menu Démarrer absent"
grep -qF 'Tolka\Lisez-moi.txt' < <(strings -a "$start_menu/Lisez-moi.lnk"; strings -el "$start_menu/Lisez-moi.lnk") \
  || fail "le raccourci Lisez-moi ne mène pas à Lisez-moi.txt"
[ "$(head -c 3 "$readme" | od -An -tx1 | tr -d ' ')" = efbbbf ] || fail "Lisez-moi.txt sans marque d'ordre des octets"
iconv -f UTF-8 -t UTF-8 "$readme" >/dev/null || fail "Lisez-moi.txt : UTF-8 invalide"
[ "$(tr -cd '\n' <"$readme" | wc -c)" -eq "$(grep -c $'\r$' "$readme")" ] || fail "Lisez-moi.txt : lignes sans CR LF"
! grep -q $'[\b\e]\|@PROJECT_VERSION@' "$readme" || fail "Lisez-moi.txt : mise en forme ou variable restée"
for title in 'TOLKA(1)' 'TOLKA-CLI(1)' "Tolka $setup_version" 'config FINESS ANNEE'; do
  grep -qF "$title" "$readme" || fail "Lisez-moi.txt sans « $title »"
done
echo "   Lisez-moi : $(grep -c $'\r$' "$readme") lignes, les deux pages de manuel"

# Installed under Program Files, the program keeps its database in the user's Documents\Tolka
# (created by the start-up, before the command finds no configuration), not in %APPDATA%.
status=0
wine "C:\\Program Files\\Tolka\\tolka-cli.exe" info >/dev/null 2>"$out/installed-info.err" || status=$?
[ "$status" -eq 2 ] || fail "tolka-cli.exe info installé : code $status"
grep -q "Configuration non réalisée" "$out/installed-info.err" || fail "tolka-cli.exe info installé : $(head -3 "$out/installed-info.err")"
[ -f "$documents/Tolka/vaviveruv2.mdb" ] || fail "pas de base dans Documents\\Tolka"
[ ! -e "$appdata/Tolka" ] || fail "fichiers créés dans %APPDATA%\\Tolka"
[ ! -e "$installed/vaviveruv2.mdb" ] || fail "base créée dans le dossier du programme"
wine "C:\\Program Files\\Tolka\\tolka-cli.exe" config 750000001 2024 "Centre hospitalier d'Évreux" --breakdown default \
  >/dev/null 2>&1 || fail "tolka-cli.exe config installé"
echo "   base créée dans ${documents#"$WINEPREFIX/drive_c/"}/Tolka"

# The uninstaller removes the program, its shortcuts and its entry, and leaves the user's
# documents where they are.
wine "C:\\Program Files\\Tolka\\desinstaller.exe" /S
# The uninstaller works from a copy of itself and returns at once.
for _ in $(seq 30); do
  [ -e "$installed/tolka.exe" ] || break
  sleep 1
done
sleep 2
[ ! -e "$installed" ] || fail "dossier $installed encore présent après désinstallation"
[ ! -e "$start_menu" ] || fail "dossier Tolka du menu Démarrer encore présent après désinstallation"
! wine reg query "$uninstall_key" >/dev/null 2>&1 || fail "entrée de désinstallation encore présente"
[ "$(sqlite3 "$documents/Tolka/vaviveruv2.mdb" "SELECT finess || ' ' || annee || ' ' || libelle FROM config")" \
  = "750000001 2024 Centre hospitalier d'Évreux" ] || fail "Documents\\Tolka ou sa base touchés par la désinstallation"
echo "   désinstallé : dossier du programme retiré, Documents\\Tolka et sa base intacts"
if [ "$documents_had_tolka" -eq 1 ]; then
  rm -f "$documents/Tolka/vaviveruv2.mdb"
else
  rm -rf "$documents/Tolka"
fi

echo "Tests Windows réussis."
