#!/usr/bin/env bash
# The x86_64 setup program under Wine, in a prefix of its own: made from this
# build, run silently with every optional part, it installs the files, the
# Start-menu shortcuts, the uninstall entry, both autostart values and the
# explorer verb (as the preferences window writes them); Orvane.exe scans
# unattended from the installed folder; the silent uninstaller takes it all
# away again but keeps the quarantine archives and the logs.
#   setup_e2e.sh SOURCE_DIR BUILD_DIR RUNNER...
set -u
src=$1; build=$2; shift 2
runner=("$@")
work=$(mktemp -d)
source "$src/tests/e2e/common.sh"
trap 'end_private_prefix' EXIT
private_prefix || exit 1
xp_prefix || exit 1
c="$WINEPREFIX/drive_c"

orvtool ref build "$(win "$src/data/signatures.src")" "$(win "$work/reflist.ref")" >/dev/null ||
  { echo "FAIL: cannot build the reference file"; exit 1; }
# The manual goes in when the build made it (chmcmd installed).
manual=()
[ -f "$build/apps/manual.chm" ] && manual=("$build/apps/manual.chm")
bash "$src/packaging/package.sh" "$src" "$build" x86_64 "$work/reflist.ref" "$work/pkg" "${manual[@]}" >/dev/null ||
  { echo "FAIL: cannot make the setup program"; exit 1; }
unzip -Z1 "$work/pkg/Orvane-x86_64.zip" | grep -qx 'Orvane/Skins/Tidewater/Tidewater.ini' ||
  fail "the zip has no skin"
# The help topics of the setup's language "(English Default)", which has no
# ".det" of its own, come from default.det beside the programs.
unzip -Z1 "$work/pkg/Orvane-x86_64.zip" | grep -qx 'Orvane/default.det' ||
  fail "the zip has no default.det"

timeout 120 "${runner[@]}" "$(win "$work/pkg/Orvane-setup-x86_64.exe")" /S /RunOrvane /RunKestrin /ShellVerb
status=$?
"$wineserver" -w 2>/dev/null
[ $status -eq 0 ] || fail "the setup ended with $status"

dir="$c/Program Files/Orvane"
inst='C:\Program Files\Orvane'
installed=(Orvane.exe Kestrin.exe orvhelper.dll reflist.ref default.det uninstall.exe Lang/English.ini Lang/German.det
           Skins/Tidewater/Tidewater.ini)
[ ${#manual[@]} -gt 0 ] && installed+=(manual.chm)
for f in "${installed[@]}"; do [ -f "$dir/$f" ] || fail "not installed: $f"; done
cmp -s "$work/reflist.ref" "$dir/reflist.ref" || fail "the installed reference file differs"
# The common Start menu, wherever this Wine keeps it.
menu=$(find "$c" -type d -path '*Start Menu/Programs/Orvane' | head -1)
shortcuts=(Orvane.lnk Kestrin.lnk "Uninstall Orvane.lnk")
if [ -z "$menu" ]; then
  fail "no Start-menu folder"
else
  for f in "${shortcuts[@]}"; do [ -f "$menu/$f" ] || fail "no shortcut $f"; done
fi

# reg_data KEY VALUE: the value's data ("" for the default value), or nothing.
reg_data() {
  local how=(/v "$2"); [ -z "$2" ] && how=(/ve)
  run reg query "$1" "${how[@]}" 2>/dev/null | tr -d '\r' |
    awk '/REG_/ {sub(/^.*REG_[A-Z_]+[ \t]+/, ""); print; exit}'
}
expect_reg() {  # expect_reg KEY VALUE DATA
  local got; got=$(reg_data "$1" "$2")
  [ "$got" = "$3" ] || fail "$1 [$2] is \"$got\", expected \"$3\""
}
run_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Run'
folder_verb='HKLM\SOFTWARE\Classes\Directory\shell\Scan with Orvane...\Command'
drive_verb='HKLM\SOFTWARE\Classes\Drive\shell\Scan with Orvane...\Command'
uninstall_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Orvane'
expect_reg "$run_key" Orvane "\"$inst\\Orvane.exe\" +c"
expect_reg "$run_key" Kestrin "\"$inst\\Kestrin.exe\""
expect_reg "$folder_verb" "" "\"$inst\\Orvane.exe\" \"%1\" \"+SD\" "
expect_reg "$drive_verb" "" "\"$inst\\Orvane.exe\" \"%1\" \"+SD\""
expect_reg "$uninstall_key" DisplayName Orvane
expect_reg "$uninstall_key" UninstallString "\"$inst\\uninstall.exe\""

# The setup wrote the settings file of a first start, so that start keeps
# the choices made here (both compared with a real first start further down).
cp "$dir/prefs.ini" "$work/installed.ini" 2>/dev/null || fail "the setup wrote no prefs.ini"
[ -d "$dir/Logs" ] || fail "the setup made no Logs folder"

# The installed scanner, unattended: it finds a planted key with the
# installed reference file and saves its log in the log folder its first
# start makes beside it.
cat > "$work/plant.reg" <<'REG'
REGEDIT4

[HKEY_LOCAL_MACHINE\Software\Quillbar]
"Installed"="1"
REG
orvtool reg import "$(win "$work/plant.reg")" || fail "cannot plant the registry key"
timeout 120 "${runner[@]}" "$inst\\Orvane.exe" +s "+p:$(win "$work/none.ini")"
status=$?
[ $status -eq 0 ] || fail "the unattended run ended with $status"
log=$(first_log "$dir/Logs")
if [ -z "$log" ]; then
  fail "no scan log was saved"
else
  has_block "$log" "" " Quillbar Search Assistant Object recognized!" "    Type               : RegKey" ||
    fail "the planted key is not in the log"
fi
mkdir -p "$dir/Quarantine" && echo archive > "$dir/Quarantine/kept.bckp"
# That first start left the setup's choices as they were.
expect_reg "$run_key" Kestrin "\"$inst\\Kestrin.exe\""
expect_reg "$folder_verb" "" "\"$inst\\Orvane.exe\" \"%1\" \"+SD\" "

# The silent uninstaller, waited for in place (_?= keeps it from running a
# copy of itself from the temporary folder).
timeout 120 "${runner[@]}" "$inst\\uninstall.exe" /S "_?=$inst"
status=$?
"$wineserver" -w 2>/dev/null
[ $status -eq 0 ] || fail "the uninstaller ended with $status"
for f in "${installed[@]}" prefs.ini; do
  [ "$f" = uninstall.exe ] && continue   # it cannot remove itself while it runs
  [ -e "$dir/$f" ] && fail "left behind: $f"
done
[ -e "$dir/Lang" ] && fail "left behind: Lang"
[ -e "$dir/Skins" ] && fail "left behind: Skins"
[ -n "$menu" ] && [ -e "$menu" ] && fail "the Start-menu folder is left behind"
[ -f "$dir/Quarantine/kept.bckp" ] || fail "the silent uninstaller deleted the quarantine archives"
[ -n "$(first_log "$dir/Logs")" ] || fail "the silent uninstaller deleted the logs"
for entry in "$run_key|Orvane" "$run_key|Kestrin" "$uninstall_key|DisplayName"; do
  [ -n "$(reg_data "${entry%|*}" "${entry#*|}")" ] && fail "left in the registry: ${entry/|/ }"
done
run reg query 'HKLM\SOFTWARE\Classes\Directory\shell\Scan with Orvane...' >/dev/null 2>&1 &&
  fail "the folder verb is left in the registry"
run reg query 'HKLM\SOFTWARE\Classes\Drive\shell\Scan with Orvane...' >/dev/null 2>&1 &&
  fail "the drive verb is left in the registry"
# The settings the setup wrote are those of a first start without it: the
# scanner started from a folder of its own with no prefs.ini makes them.
fresh="$c/fresh"
mkdir -p "$fresh"
cp "$build/apps/Orvane.exe" "$build/helper/orvhelper.dll" "$work/reflist.ref" "$fresh/"
timeout 120 "${runner[@]}" 'C:\fresh\Orvane.exe' +s "+p:$(win "$work/none.ini")" >/dev/null 2>&1
# ini_lines FILE FOLDER: the settings as sorted "section/key=value" lines,
# the program folder written as <dir>.
ini_lines() {
  tr -d '\r' < "$1" | dir=$2 awk '
    BEGIN { dir = ENVIRON["dir"] }
    /^\[/ { section = substr($0, 2, length($0) - 2); next }
    /=/ { i = index($0, dir); line = $0
          if (i) line = substr($0, 1, i - 1) "<dir>" substr($0, i + length(dir))
          print section "/" line }' | sort
}
if [ ! -f "$fresh/prefs.ini" ]; then
  fail "the scanner's first start wrote no prefs.ini"
elif ! diff <(ini_lines "$work/installed.ini" "$inst") <(ini_lines "$fresh/prefs.ini" 'C:\fresh') >"$work/ini.diff"; then
  fail "the setup's prefs.ini differs from a first start's:"; cat "$work/ini.diff"
fi
finish setup_e2e
