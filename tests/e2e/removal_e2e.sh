#!/usr/bin/env bash
# Removal as a user meets it, under Wine: unattended scans of Orvane.exe find
# planted files, a folder, registry keys, values, value data and a hosts
# entry, remove them at their automatic end, and leave what is clean alone.
#   removal_e2e.sh SOURCE_DIR BUILD_DIR RUNNER...
set -u
src=$1; build=$2; shift 2
runner=("$@")
work=$(mktemp -d)
source "$src/tests/e2e/common.sh"
trap 'restore_hosts; rm -rf "$work"' EXIT
xp_prefix || exit 1

prog="$work/Orvane"
mkdir -p "$prog" "$work/logs1" "$work/logs2"
cp "$build/apps/Orvane.exe" "$build/helper/orvhelper.dll" "$prog/"
cat > "$work/removal.src" <<'SRC'
reference "E2E-REMOVAL"
stamp 1
family "Removal Test Family"
object type=0 category=0 vendor="Removal Test Family" root=2 location="Software\\OrvE2EBad" comment="Planted key"
object type=1 category=1 vendor="Removal Test Family" root=1 location="Software\\OrvE2E" value="BadValue" comment="Planted value"
object type=2 category=4 vendor="Removal Test Family" root=1 location="Software\\OrvE2E" value="Home" datatype=0 match="bad.removal.test" expected="about:blank" comment="Planted data"
object type=3 category=0 vendor="Removal Test Family" match="evilbar.dll" comment="Planted library"
object type=3 category=0 vendor="Removal Test Family" match="evilhelp.exe" comment="Planted program"
object type=4 category=0 vendor="Removal Test Family" location="EvilFolder" comment="Planted folder"
object type=12 category=1 vendor="Removal Test Family" match="*" value="ads.removal.test" expected="hosts" comment="Planted hosts entry"
SRC
orvtool ref build "$work/removal.src" "$prog/reflist.ref" || { echo "FAIL: cannot build the reference file"; exit 1; }
# No automatic quarantine (the quarantine has a test of its own), no
# recycle bin, no safe mode; registry and hosts checks on, the rest off.
printf '[UserPrefChain]\r\nc4=0\r\nc5=1\r\nc6=0\r\nc12=0\r\nc13=0\r\nc14=0\r\nc33=1\r\n' > "$prog/prefs.ini"
printf '[StartupPrefs]\r\nDoAutoClean=1\r\n' >> "$prog/prefs.ini"
cp "$prog/prefs.ini" "$work/autoclean.ini"

# 1. A target folder scanned with +a (mode 7): the planted files and folder
#    are found, logged and removed; the clean file stays.
target="$work/target"
mkdir -p "$target/sub" "$target/EvilFolder/inner"
printf 'planted' > "$target/evilbar.dll"
printf 'planted' > "$target/sub/EVILHELP.EXE"
printf 'planted' > "$target/EvilFolder/inner/data.bin"
printf 'clean' > "$target/keep.txt"
timeout 120 "${runner[@]}" "$prog/Orvane.exe" "$(win "$target")" +a "+l:$(win "$work/logs1")"
status=$?
[ $status -eq 0 ] || fail "the mode 7 run ended with $status"
log=$(first_log "$work/logs1")
if [ -z "$log" ]; then
  fail "the mode 7 run saved no log"
else
  for type in File Folder; do
    in_log "$log" "    Type               : $type" || fail "the log lists no $type"
  done
  in_log "$log" "Objects identified : 3" || fail "the log does not count three finds: $(grep -a 'Objects identified' "$log")"
fi
[ -e "$target/evilbar.dll" ] && fail "the planted library is still there"
[ -e "$target/sub/EVILHELP.EXE" ] && fail "the planted program is still there"
[ -e "$target/EvilFolder" ] && fail "the planted folder is still there"
[ -f "$target/keep.txt" ] || fail "the clean file was removed"
[ -d "$target/sub" ] || fail "the folder of a removed file was removed"

# 2. An unattended custom scan (+s with +p:, mode 5) with "DoAutoClean": the
#    planted key, value, value data and hosts entry are removed; the hosts
#    file keeps its other lines and is left read-only.
cat > "$work/plant.reg" <<'REG'
REGEDIT4

[HKEY_LOCAL_MACHINE\Software\OrvE2EBad]
"Installed"="1"

[HKEY_LOCAL_MACHINE\Software\OrvE2EBad\Sub]
"x"=dword:00000001

[HKEY_CURRENT_USER\Software\OrvE2E]
"BadValue"="C:\\bad\\bad.exe"
"Home"="http://bad.removal.test/"
"Clean"="stays"
REG
orvtool reg import "$work/plant.reg" || fail "cannot plant the registry objects"
save_hosts && printf '127.0.0.1 ads.removal.test\r\n10.0.0.1 clean.removal.test\r\n' >> "$hosts"
timeout 120 "${runner[@]}" "$prog/Orvane.exe" +s "+p:$(win "$work/autoclean.ini")" "+l:$(win "$work/logs2")"
status=$?
[ $status -eq 0 ] || fail "the mode 5 run ended with $status"
log=$(first_log "$work/logs2")
if [ -z "$log" ]; then
  fail "the mode 5 run saved no log"
else
  for type in RegKey RegValue RegData; do
    in_log "$log" "    Type               : $type" || fail "the log lists no $type"
  done
  in_log "$log" "ads.removal.test" || fail "the log names no hosts entry"
fi
orvtool reg export 'HKEY_LOCAL_MACHINE\Software\OrvE2EBad' > "$work/key.txt" 2>/dev/null
grep -q 'OrvE2EBad' "$work/key.txt" && fail "the planted key is still there"
orvtool reg export 'HKEY_CURRENT_USER\Software\OrvE2E' > "$work/values.txt" 2>/dev/null
grep -q '"BadValue"' "$work/values.txt" && fail "the planted value is still there"
grep -q '"Home"="about:blank"' "$work/values.txt" || fail "the planted data was not replaced: $(grep -a Home "$work/values.txt")"
grep -q '"Clean"="stays"' "$work/values.txt" || fail "a clean value was touched"
if [ -f "$work/hosts.saved" ]; then
  grep -aq 'ads.removal.test' "$hosts" && fail "the hosts entry is still there"
  grep -aq 'clean.removal.test' "$hosts" || fail "a clean hosts line was dropped"
  # Wine keeps the read-only attribute as the file's missing write permission.
  [ $(( 0$(stat -c %a "$hosts") & 0222 )) -eq 0 ] || fail "the hosts file was not left read-only"
fi

finish "Removal end to end"
