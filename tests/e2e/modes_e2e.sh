#!/usr/bin/env bash
# Every scan mode, 1 to 8, against one planted Windows machine under Wine:
# files, a folder, a zip holding a listed file, a hosts entry, a favorite, a
# cookie, a browser start page, a class server and a family with conditional
# targets, all listed in a reference file built from our own signature
# source. Modes that a switch starts run through Orvane.exe; the wizard's
# modes 1, 2 and 3 run through orvtool.exe scan against the same registry.
# The machine is a Wine prefix of its own, so the counts are exact.
#   modes_e2e.sh SOURCE_DIR BUILD_DIR RUNNER...
# With MODES_E2E_KEEP=FOLDER the saved logs are copied there.
set -u
src=$1; build=$2; shift 2
runner=("$@")
work=$(mktemp -d)
background=""
source "$src/tests/e2e/common.sh"
trap '[ -n "$background" ] && kill "$background" 2>/dev/null; end_private_prefix' EXIT
private_prefix || exit 1
xp_prefix || exit 1
c="$WINEPREFIX/drive_c"

# --- The planted machine --------------------------------------------------
e2e="$c/e2e"
mkdir -p "$e2e/prog" "$e2e/scan/Tools/Gravelnet" "$e2e/scan/Downloads" "$e2e/scan/Big" "$e2e/com" \
         "$e2e/cookies" "$e2e/cond/murkdata1" "$e2e/cond/cachedata"
cp "$build/apps/Orvane.exe" "$build/helper/orvhelper.dll" "$e2e/prog/"
printf 'MZ gravtool' > "$e2e/scan/gravtool.exe"
printf 'harmless' > "$e2e/scan/notes.dat"
printf 'MZ clean' > "$e2e/scan/Tools/clean.exe"
printf 'readme' > "$e2e/scan/Tools/Gravelnet/readme.dat"
printf 'MZ gravbho' > "$e2e/com/gravbho.dll"
# A listed name in other letter case, and a listed name too large for the deep
# check (over 3194304 bytes) but not for the ordinary one (4194304).
printf 'MZ gravhook' > "$e2e/scan/Tools/GravHook.DLL"
head -c 3500000 /dev/zero > "$e2e/scan/Big/gravtool.exe"
# A program known only by its content, in the scanned tree and in the system folder.
python3 -c 'import sys; sys.stdout.buffer.write(b"MZ" + bytes((i * 7 + 3) % 251 for i in range(6000)))' \
  > "$e2e/scan/Tools/murkeng.exe"
cp "$e2e/scan/Tools/murkeng.exe" "$c/windows/system32/murkhelp.exe"
python3 - "$e2e/scan/Downloads/bundle.zip" <<'PY'
import sys, zipfile
with zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED) as z:
    z.writestr('setup.txt', 'install notes')
    z.writestr('gravhook.dll', 'MZ gravhook')
PY
printf 'cookie' > "$e2e/cookies/user@sablecookie[1].txt"
printf 'cookie' > "$e2e/cookies/user@plainsite[1].txt"
printf 'log' > "$e2e/cond/murk1.log"
printf 'log' > "$e2e/cond/murk2.log"
printf 'log' > "$e2e/cond/other.log"
# The hosts file is made a file of the prefix's own before it is changed.
hosts="$c/windows/system32/drivers/etc/hosts"
old_hosts=$(cat "$hosts" 2>/dev/null)
rm -f "$hosts"
printf '%s\r\n127.0.0.1       ads.hostwarp.test\r\n127.0.0.1\tads.hostwarp.test\r\n' "$old_hosts" > "$hosts"
# The favorites folder of the prefix's user.
user_dir=$(ls -d "$c"/users/*/ | grep -v -e '/Public/' -e '/Default/' | head -1)
mkdir -p "$user_dir/Favorites/Deals"
printf '[InternetShortcut]\r\nURL=http://www.favtrap.test/offer\r\n' > "$user_dir/Favorites/Deals/Offer.url"
printf '[InternetShortcut]\r\nURL=http://www.example.test/\r\n' > "$user_dir/Favorites/Plain.url"

read -r size short long _ < <(orvtool fingerprint 'C:\e2e\scan\Tools\murkeng.exe' | tr -d '\r')
[ -n "${long:-}" ] || { echo "FAIL: no fingerprint"; exit 1; }
cat > "$e2e/e2e.src" <<SRC
reference "E2E-MODES-1"
stamp 20261213
family "Gravelnet Toolbar"
family "Murkwell Spy"
family "Sablecookie Tracker"
family "Hostwarp Redirector"
family "Possible Browser Hijack attempt"
site "hijackly.test"
site "favtrap.test"
object type=0 category=1 vendor="Murkwell Spy" root=2 location="Software\\\\Murkwell" comment="Murkwell settings"
object type=3 category=0 vendor="Gravelnet Toolbar" match="gravtool.exe" comment="Gravelnet updater"
object type=3 category=0 vendor="Gravelnet Toolbar" match="gravhook.dll" comment="Gravelnet hook"
object type=3 category=0 vendor="Gravelnet Toolbar" match="gravbho.dll" comment="Gravelnet helper object"
object type=3 category=2 vendor="Murkwell Spy" value="$short" match="$long" flag=1 expected="$size" comment="Murkwell engine"
object type=3 category=2 vendor="Sablecookie Tracker" match="*@sablecookie*.txt" comment="Tracking cookie"
object type=4 category=0 vendor="Gravelnet Toolbar" location="Gravelnet" comment="Gravelnet folder"
object type=5 category=1 vendor="Murkwell Spy" root=1 location="Software\\\\MurkwellData" comment="Murkwell data key"
object type=8 category=1 vendor="Murkwell Spy" location="C:\\\\e2e\\\\cond\\\\murk*.log" comment="Murkwell logs"
object type=9 category=1 vendor="Murkwell Spy" location="C:\\\\e2e\\\\cond\\\\murkdata*" comment="Murkwell data folder"
object type=12 category=1 vendor="Hostwarp Redirector" match="*" value="ads.hostwarp.test" expected="hosts" comment="Redirected ad server"
SRC
orvtool ref build "$e2e/e2e.src" "$e2e/e2e.ref" || { echo "FAIL: cannot build the reference file"; exit 1; }
cp "$e2e/e2e.ref" "$e2e/prog/reflist.ref"

cat > "$work/plant.reg" <<'REG'
REGEDIT4

[HKEY_LOCAL_MACHINE\Software\Murkwell]
"Installed"="1"

[HKEY_CURRENT_USER\Software\MurkwellData]
"Id"="7"

[HKEY_CURRENT_USER\Software\Microsoft\Internet Explorer\Main]
"Start Page"="http://start.hijackly.test/home"

[HKEY_CLASSES_ROOT\CLSID\{5B1C7E42-9D3A-4F60-8C21-7A4E0B93D6F1}\InprocServer32]
@="c:\\e2e\\com\\gravbho.dll"

[HKEY_CURRENT_USER\Software\Microsoft\Windows\CurrentVersion\Explorer\Shell Folders]
"Cookies"="C:\\e2e\\cookies"

; Wine writes "Shell Folders" again from "User Shell Folders" whenever a
; program asks the shell for the cookie folder (the internet library does
; when it is loaded), as Windows keeps the two alike: both name the folder.
[HKEY_CURRENT_USER\Software\Microsoft\Windows\CurrentVersion\Explorer\User Shell Folders]
"Cookies"="C:\\e2e\\cookies"
REG
orvtool reg import "$work/plant.reg" || fail "cannot plant the registry objects"

# Settings: processes, registry, deep registry, archives, favorites and the
# hosts file on; recognised processes are left running; the two path lists
# hold the scanned tree.
cat > "$e2e/prefs.ini" <<'INI'
[UserPrefChain]
c4=1
c5=1
c6=1
c9=1
c31=1
c33=1
[UserPrefChainEx]
c1=0
[Paths]
ScanPaths=C:\e2e\scan
SingleScanPaths=C:\e2e\scan
INI
sed -i 's/$/\r/' "$e2e/prefs.ini"
cp "$e2e/prefs.ini" "$e2e/prog/prefs.ini"

# --- The runs --------------------------------------------------------------
for m in 1 2 3 4 5 6 7 8; do mkdir -p "$e2e/logs$m"; done

# Modes 1, 2 and 3 are chosen in the wizard: orvtool runs the same scanner.
for m in 1 2 3; do
  timeout 120 "${runner[@]}" "$build/tools/orvtool.exe" scan --mode $m --ref 'C:\e2e\e2e.ref' \
    --prefs 'C:\e2e\prefs.ini' > "$e2e/logs$m/Orvane-log mode$m.txt"
  [ $? -eq 1 ] || fail "mode $m: orvtool scan did not report findings"
done
orvane() { timeout 120 "${runner[@]}" 'C:\e2e\prog\Orvane.exe' "$@"; }
# Mode 5: +s with +p:.
orvane +s '+p:C:\e2e\prefs.ini' '+l:C:\e2e\logs5' || fail "mode 5 ended with $?"
# Modes 7 and 8: +a, and +a with +1; both remove what they found and close
# by themselves, so the scanned tree is put back after each.
cp -a "$e2e/scan" "$work/scan.planted"
replant() { rm -rf "$e2e/scan" && cp -a "$work/scan.planted" "$e2e/scan"; }
orvane 'C:\e2e\scan' +a '+l:C:\e2e\logs7' || fail "mode 7 ended with $?"
[ "$(find "$e2e/scan" | wc -l)" -lt "$(find "$work/scan.planted" | wc -l)" ] || fail "mode 7 removed nothing"
replant
orvane 'C:\e2e\scan' +a +1 '+l:C:\e2e\logs8' || fail "mode 8 ended with $?"
replant
# Modes 4 (+SD) and 6 (+b1) show their results and wait for the user: the
# window is closed once the log is saved.
windowed() {
  local folder=$1; shift
  "${runner[@]}" 'C:\e2e\prog\Orvane.exe' "$@" &
  background=$!
  for _ in $(seq 1 300); do [ -n "$(first_log "$folder")" ] && break; sleep 0.2; done
  sleep 0.5
  run "$build/tests/e2e/orv_wintool.exe" close-window TORVCORE || fail "no scanner window to close ($*)"
  for _ in $(seq 1 100); do kill -0 $background 2>/dev/null || break; sleep 0.2; done
  if kill -0 $background 2>/dev/null; then fail "the scanner did not close ($*)"; kill $background; fi
  background=""
}
windowed "$e2e/logs4" 'C:\e2e\scan' +SD '+l:C:\e2e\logs4'
windowed "$e2e/logs6" +b1 '+l:C:\e2e\logs6'

if [ -n "${MODES_E2E_KEEP:-}" ]; then
  mkdir -p "$MODES_E2E_KEEP"
  for m in 1 2 3 4 5 6 7 8; do
    l=$(first_log "$e2e/logs$m"); [ -n "$l" ] && cp "$l" "$MODES_E2E_KEEP/mode$m.txt"
  done
fi

# --- What each mode found --------------------------------------------------
user_name=$(basename "$user_dir")
sep=$(printf '\xaf%.0s' $(seq 1 38))
label() { printf '    %-19s: %s\n' "$1" "$2"; }
# The blocks of the planted objects, one line per array entry.
regkey_murkwell=("" " Murkwell Spy Object recognized!" "$(label Type RegKey)" "$(label Data '')"
  "$(label Rootkey HKEY_LOCAL_MACHINE)" "$(label Object 'Software\Murkwell')" "")
start_page=('Possible browser hijack attempt : Software\Microsoft\Internet Explorer\MainStart Pagehijackly.test'
  "" " Possible Browser Hijack attempt Object recognized!" "$(label Type RegData)"
  "$(label Data '"http://start.hijackly.test/home"')" "$(label Rootkey HKEY_CURRENT_USER)"
  "$(label Object 'Software\Microsoft\Internet Explorer\Main')" "$(label Value 'Start Page')"
  "$(label Data '"http://start.hijackly.test/home"')" "")
class_server=("" " Gravelnet Toolbar Object recognized!" "$(label Type RegKey)" "$(label Data '')"
  "$(label Rootkey HKEY_CLASSES_ROOT)" "$(label Object 'CLSID\{5B1C7E42-9D3A-4F60-8C21-7A4E0B93D6F1}')" ""
  "" " Gravelnet Toolbar Object recognized!" "$(label Type File)" "$(label Data gravbho.dll)"
  "$(label Object 'c:\e2e\com\')" "")
file_block() {  # file_block FAMILY NAME FOLDER
  printf '%s\n' "" " $1 Object recognized!" "$(label Type File)" "$(label Data "$2")" "$(label Object "$3")" ""
}
mapfile -t cookie < <(file_block "Sablecookie Tracker" 'user@sablecookie[1].txt' 'C:\e2e\cookies\')
mapfile -t system_file < <(file_block "Murkwell Spy" murkhelp.exe 'C:\windows\system32\')
mapfile -t favorite < <(file_block "Possible Browser Hijack attempt" offer.url "C:\\users\\$user_name\\Favorites\\Deals\\")
hosts_entry=("Warning!" "Bad hosts file entry:127.0.0.1:ads.hostwarp.test" ""
  "" " Hostwarp Redirector Object recognized!" "$(label Type 'Hosts file')" "$(label Data 127.0.0.1)"
  "$(label 'Bad Hostfile entry' 127.0.0.1:ads.hostwarp.test)" "")
hosts_result=("Hosts file scan result:" "$sep" "2 entries scanned." "New objects :1")
mapfile -t tool < <(file_block "Gravelnet Toolbar" gravtool.exe 'C:\e2e\scan\')
mapfile -t big_tool < <(file_block "Gravelnet Toolbar" gravtool.exe 'C:\e2e\scan\Big\')
mapfile -t hook < <(file_block "Gravelnet Toolbar" gravhook.dll 'C:\e2e\scan\Tools\')
mapfile -t engine < <(file_block "Murkwell Spy" murkeng.exe 'C:\e2e\scan\Tools\')
mapfile -t archive < <(file_block "Gravelnet Toolbar" bundle.zip 'C:\e2e\scan\Downloads\')
archive+=('Object "gravhook.dll" found in this archive.')
folder=("" " Gravelnet Toolbar Object recognized!" "$(label Type Folder)"
  "$(label Object 'C:\e2e\scan\Tools\Gravelnet')" "" "")
conditional=("" "" "Performing conditional scans.." "$sep"
  "" " Murkwell Spy Object recognized!" "$(label Type RegKey)" "$(label Data '')"
  "$(label Rootkey HKEY_CURRENT_USER)" "$(label Object 'Software\MurkwellData')" ""
  "" " Murkwell Spy Object recognized!" "$(label Type Folder)" "$(label Object 'c:\e2e\cond\murkdata1')" "")
mapfile -t cond_log1 < <(file_block "Murkwell Spy" murk1.log 'c:\e2e\cond\')
mapfile -t cond_log2 < <(file_block "Murkwell Spy" murk2.log 'c:\e2e\cond\')

# expect MODE NAME ARRAY : the block is in the log of MODE.
expect() {
  local -n block=$3
  has_block "${log[$1]}" "${block[@]}" || fail "mode $1: $2 is not in the log"
}
# absent MODE LINE : no line of the log of MODE equals LINE.
absent() {
  [ "$(count_line "${log[$1]}" "$2")" = 0 ] || fail "mode $1: unexpected line \"$2\""
}
# summary MODE IDENTIFIED : the summary counts exactly these finds, none ignored.
summary() {
  has_block "${log[$1]}" "Objects identified : $2" "Objects ignored : 0" "New objects : $2" ||
    fail "mode $1: expected $2 finds: $(grep -a 'Objects identified' "${log[$1]}" | tr -d '\r')"
}
disk_result() {  # disk_result MODE NEW SO_FAR
  has_block "${log[$1]}" "" 'Disk scan result for C:\e2e\scan\' "$sep" "New objects : $2" \
    "Objects found so far: $3" || fail "mode $1: the disk scan result lines are wrong"
}
declare -A log
for m in 1 2 3 4 5 6 7 8; do
  log[$m]=$(first_log "$e2e/logs$m")
  [ -n "${log[$m]}" ] || { fail "mode $m saved no log"; log[$m]=/dev/null; }
done

# Mode 1, custom full scan: every section but the cookies, the path list in depth.
has_block "${log[1]}" "" "" "Deep scanning and examining files (C:)" "$sep" || fail "mode 1: no drive header"
for b in regkey_murkwell start_page class_server tool hook engine archive folder favorite hosts_entry \
         hosts_result conditional cond_log1 cond_log2; do expect 1 $b $b; done
disk_result 1 5 9
summary 1 15
# Mode 2, custom path scan: the path list in depth and the favorites, nothing else.
for b in tool hook engine archive folder favorite; do expect 2 $b $b; done
disk_result 2 5 5
for l in "Started registry scan" "Performing conditional scans.." "Hosts file scan result:"; do absent 2 "$l"; done
summary 2 6
# Modes 3 and 6, smart scans: registry, cookies, the system folder in depth,
# hosts file, favorites, conditional; no path list.
for m in 3 6; do
  for b in regkey_murkwell start_page class_server cookie system_file favorite hosts_entry hosts_result \
           conditional cond_log1 cond_log2; do expect $m $b $b; done
  absent $m 'Disk scan result for C:\e2e\scan\'
  summary $m 12
  grep -aq "Scan started. (Smart mode)" "${log[$m]}" || fail "mode $m: not a smart scan"
done
# Mode 3 checks the cookies before the system folder, mode 6 after it; mode 6
# puts one empty line before its file header, mode 3 two.
has_block "${log[3]}" "" "" "Deep scanning and examining files (C:)" "$sep" || fail "mode 3: no deep file header"
has_block "${log[6]}" "Objects found so far: 4" "" "Deep scanning and examining files (C:)" "$sep" ||
  fail "mode 6: no deep file header"
has_block "${log[3]}" "$sep" "${cookie[@]}" "$sep" || fail "mode 3: the cookie scan is not between its separators"
has_block "${log[6]}" "${system_file[@]}" "${cookie[@]}" || fail "mode 6: the cookies do not follow the system folder"
# Mode 5, +s with +p:: memory, registry, deep registry, cookies, hosts file,
# conditional; no files.
for b in regkey_murkwell start_page class_server cookie hosts_entry hosts_result conditional cond_log1 \
         cond_log2; do expect 5 $b $b; done
for l in 'Disk scan result for C:\e2e\scan\' "Deep scanning and examining files (C:)"; do absent 5 "$l"; done
summary 5 10
# Modes 4 (+SD) and 8 (+a +1): the command-line path in depth; mode 7 (+a):
# the same path without the deep checks, so the large file is found and the
# engine known only by its content is not.
for m in 4 7 8; do
  has_block "${log[$m]}" "" "" "Scanning and examining files" "$sep" || fail "mode $m: no header for the path"
  for b in tool hook archive folder; do expect $m $b $b; done
  for l in "Started registry scan" "Performing conditional scans.." "Hosts file scan result:"; do absent $m "$l"; done
  summary $m 5
done
for m in 4 8; do expect $m engine engine; disk_result $m 5 5; done
expect 7 big_tool big_tool
disk_result 7 5 5
# A second finish line would mean the wizard's end ran after a program end.
for m in 1 2 3 4 5 6 7 8; do
  [ "$(count_line "${log[$m]}" "Summary of this scan")" = 1 ] || fail "mode $m: not one summary"
done

finish "Scan modes end to end"
