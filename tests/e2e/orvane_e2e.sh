#!/usr/bin/env bash
# The scanner as a user runs it, under Wine: unattended scans that find
# planted registry objects and a running program, and a second start that
# hands its path scan to the running scanner.
#   orvane_e2e.sh SOURCE_DIR BUILD_DIR RUNNER...
set -u
src=$1; build=$2; shift 2
runner=("$@")
work=$(mktemp -d)
sleeper=""
trap '[ -n "$sleeper" ] && kill $sleeper 2>/dev/null; rm -rf "$work"' EXIT
source "$src/tests/e2e/common.sh"
xp_prefix || exit 1

prog="$work/Orvane"
mkdir -p "$prog" "$work/logs1" "$work/logs2" "$work/scanme"
cp "$build/apps/Orvane.exe" "$build/helper/orvhelper.dll" "$prog/"
orvtool ref build "$src/data/signatures.src" "$prog/reflist.ref" || { echo "FAIL: cannot build the reference file"; exit 1; }

# 1. +s with +p: is an unattended custom scan (mode 5). A planted key, value
#    and value data are found and listed in the log saved to the +l: folder.
cat > "$work/plant.reg" <<'REG'
REGEDIT4

[HKEY_LOCAL_MACHINE\Software\Quillbar]
"Installed"="1"

[HKEY_LOCAL_MACHINE\Software\Microsoft\Windows\CurrentVersion\Run]
"DroveDial"="C:\\dial\\drove.exe"

[HKEY_CURRENT_USER\Software\Microsoft\Internet Explorer\Main]
"Start Page"="http://search.quillbar.test/"
REG
orvtool reg import "$work/plant.reg" || fail "cannot plant the registry objects"
# The dialer's install folder, looked for once the dialer was found.
dialer="${WINEPREFIX:-$HOME/.wine}/drive_c/Program Files/Drovecast Dialer"
mkdir -p "$dialer" && printf 'MZ dialer' > "$dialer/drove.exe"
trap '[ -n "$sleeper" ] && kill $sleeper 2>/dev/null; rm -rf "$work" "$dialer"' EXIT
timeout 120 "${runner[@]}" "$prog/Orvane.exe" +s "+p:$(win "$work/none.ini")" "+l:$(win "$work/logs1")"
status=$?
[ $status -eq 0 ] || fail "the unattended run ended with $status"
log=$(first_log "$work/logs1")
if [ -z "$log" ]; then
  fail "no scan log was saved"
else
  has_block "$log" "" " Quillbar Search Assistant Object recognized!" "    Type               : RegKey" \
    "    Data               : " "    Rootkey            : HKEY_LOCAL_MACHINE" \
    "    Object             : Software\\Quillbar" "" || fail "the planted key is not in the log"
  has_block "$log" "" " Drovecast Dialer Object recognized!" "    Type               : RegValue" \
    "    Data               : " "    Rootkey            : HKEY_LOCAL_MACHINE" \
    "    Object             : Software\\Microsoft\\Windows\\CurrentVersion\\Run" \
    "    Value              : DroveDial" "" || fail "the planted value is not in the log"
  has_block "$log" "" " Possible Browser Hijack attempt Object recognized!" "    Type               : RegData" \
    "    Data               : search.quillbar.test" "    Rootkey            : HKEY_CURRENT_USER" \
    "    Object             : Software\\Microsoft\\Internet Explorer\\Main" \
    "    Value              : Start Page" "    Data               : search.quillbar.test" "" ||
    fail "the planted value data is not in the log"
  # The deep registry scan judges the same start page by the site list.
  has_block "$log" "Started deep registry scan" || fail "no deep registry scan"
  has_block "$log" 'Possible browser hijack attempt : Software\Microsoft\Internet Explorer\MainStart Pagesearch.quillbar.test' ||
    fail "the deep registry scan missed the start page"
  # The dialer's family brings in its conditional target, its install folder.
  has_block "$log" "Performing conditional scans.." || fail "no conditional scans"
  has_block "$log" "" " Drovecast Dialer Object recognized!" "    Type               : Folder" \
    "    Object             : c:\\program files\\Drovecast Dialer" "" || fail "the conditional folder is not in the log"
  has_block "$log" "Objects identified : 5" ||
    fail "the summary does not count five finds: $(grep -a "Objects identified" "$log")"
fi
[ -f "$prog/prefs.ini" ] || fail "the defaults were not created"

# 2. A running program whose file matches a content target is found by the
#    memory scan and, with "Unload recognized processes during scanning" on,
#    terminated.
cp "$build/tests/orv_sleeper.exe" "$work/Sleepy.exe"
"${runner[@]}" "$work/Sleepy.exe" &
sleeper=$!
read -r size short long _ < <(orvtool fingerprint "$work/Sleepy.exe")
cat > "$work/memory.src" <<SRC
reference "E2E-MEMORY"
stamp 1
family "Sleeper Test Family"
object type=3 category=1 vendor="Sleeper Test Family" value="$short" match="$long" expected="$size" flag=1 comment="Test program"
SRC
orvtool ref build "$work/memory.src" "$work/memory.ref" || fail "cannot build the memory reference file"
printf '[UserPrefChain]\r\nc4=1\r\n[UserPrefChainEx]\r\nc1=1\r\n' > "$work/memory.ini"
sleep 2
timeout 120 "${runner[@]}" "$prog/Orvane.exe" +s "+p:$(win "$work/memory.ini")" \
  "+r:$(win "$work/memory.ref")" "+l:$(win "$work/logs2")"
log=$(first_log "$work/logs2")
if [ -z "$log" ]; then
  fail "the memory scan saved no log"
else
  grep -qi "^Warning! Sleeper Test Family object found in memory(.*sleepy.exe)"$'\r$' "$log" ||
    fail "the running program was not found by its fingerprints"
  has_block "$log" '"sleepy.exe"Process terminated successfully.' || fail "no termination line"
fi
for _ in $(seq 1 50); do kill -0 $sleeper 2>/dev/null || break; sleep 0.2; done
if kill -0 $sleeper 2>/dev/null; then fail "the recognised program still runs"; else sleeper=""; fi

# 3. A running scanner takes the path scan of a second start with +SD; a
#    second start without it changes nothing.
sed -i 's/^c11=0/c11=1/' "$prog/prefs.ini"   # "Automatically save log-file"
"${runner[@]}" "$prog/Orvane.exe" &
first=$!
run "$build/tests/e2e/orv_wintool.exe" wait-window TORVCORE 30 || fail "the first scanner shows no main window"
timeout 60 "${runner[@]}" "$prog/Orvane.exe" "$(win "$work/scanme")" +a
sleep 1
[ -z "$(ls "$prog"/Logs/ 2>/dev/null)" ] || fail "a second start without +SD started a scan"
timeout 60 "${runner[@]}" "$prog/Orvane.exe" "$(win "$work/scanme")" +SD || fail "the forwarding instance failed"
[ -n "$(first_log "$prog/Logs")" ] || fail "the running scanner did not scan the forwarded path"
# The explorer verb quotes the folder, whose path ends in a backslash as a
# drive's does: "...\Orvane.exe" "D:\" "+SD". The path arrives whole.
rm -f "$prog"/Logs/*
verb=$(printf '"%s\\Orvane.exe" "%s\\" "+SD"' "$(win "$prog")" "$(win "$work/scanme")")
timeout 60 "${runner[@]}" "$build/tests/e2e/orv_wintool.exe" run "$verb" || fail "the explorer verb's start failed"
log=$(first_log "$prog/Logs")
if [ -z "$log" ]; then
  fail "the explorer verb's path scan did not reach the running scanner"
else
  in_log "$log" "Disk scan result for $(win "$work/scanme")\\" || fail "the explorer verb's path scan examined another path"
fi
run "$build/tests/e2e/orv_wintool.exe" close-window TORVCORE || fail "no scanner window to close"
for _ in $(seq 1 100); do kill -0 $first 2>/dev/null || break; sleep 0.2; done
if kill -0 $first 2>/dev/null; then fail "the first scanner did not close"; kill $first; fi

finish "Orvane end to end"
