#!/usr/bin/env bash
# Quarantine as a user meets it, under Wine: unattended scans of Orvane.exe
# remove what they found after storing it in automatic quarantine archives;
# restoring the archives puts every file back byte for byte with its
# attributes, every registry value with its kind and data, and the hosts
# lines. A removal whose archive cannot be written removes nothing.
#   quarantine_e2e.sh SOURCE_DIR BUILD_DIR RUNNER...
set -u
src=$1; build=$2; shift 2
runner=("$@")
work=$(mktemp -d)
source "$src/tests/e2e/common.sh"
trap 'restore_hosts; rm -rf "$work"' EXIT
xp_prefix || exit 1
# attributes PATH: the attribute letters Windows reports for the file.
attributes() { run attrib "$(win "$1")" 2>/dev/null | tr -d '\r' | sed 's/ *[A-Z]:\\.*$//' | tr -d ' '; }

prog="$work/Orvane"
mkdir -p "$prog" "$work/logs1" "$work/logs2" "$work/logs3"
cp "$build/apps/Orvane.exe" "$build/helper/orvhelper.dll" "$prog/"
cat > "$work/quarantine.src" <<'SRC'
reference "E2E-QUARANTINE"
stamp 1
family "Quarantine Test Family"
object type=0 category=0 vendor="Quarantine Test Family" root=2 location="Software\\OrvQBad" comment="Planted key"
object type=1 category=1 vendor="Quarantine Test Family" root=1 location="Software\\OrvQ" value="BadValue" comment="Planted value"
object type=2 category=4 vendor="Quarantine Test Family" root=1 location="Software\\OrvQ" value="Home" datatype=0 match="bad.quarantine.test" expected="about:blank" comment="Planted data"
object type=3 category=0 vendor="Quarantine Test Family" match="evilbar.dll" comment="Planted library"
object type=3 category=0 vendor="Quarantine Test Family" match="evilhelp.exe" comment="Planted program"
object type=4 category=0 vendor="Quarantine Test Family" location="EvilFolder" comment="Planted folder"
object type=12 category=1 vendor="Quarantine Test Family" match="*" value="ads.quarantine.test" expected="hosts" comment="Planted hosts entry"
SRC
orvtool ref build "$work/quarantine.src" "$prog/reflist.ref" || { echo "FAIL: cannot build the reference file"; exit 1; }
# Automatic quarantine on; no recycle bin, no safe mode; registry and hosts
# checks on, the rest off; unattended runs clean up at their end.
printf '[UserPrefChain]\r\nc4=0\r\nc5=1\r\nc6=0\r\nc12=1\r\nc13=0\r\nc14=0\r\nc33=1\r\n' > "$prog/prefs.ini"
printf '[StartupPrefs]\r\nDoAutoClean=1\r\n' >> "$prog/prefs.ini"
cp "$prog/prefs.ini" "$work/autoclean.ini"

# The planted machine: files with attributes, a folder tree, registry values
# of several kinds and a hosts entry.
target="$work/target"
mkdir -p "$target/sub" "$target/EvilFolder/inner"
head -c 70000 /dev/urandom > "$target/evilbar.dll"
printf 'planted program\r\n' > "$target/sub/EVILHELP.EXE"
printf 'folder data' > "$target/EvilFolder/inner/data.bin"
printf 'clean' > "$target/keep.txt"
run attrib +r "$(win "$target/evilbar.dll")" >/dev/null 2>&1
run attrib +h "$(win "$target/sub/EVILHELP.EXE")" >/dev/null 2>&1
cp -a "$target" "$work/original"
attr_dll=$(attributes "$target/evilbar.dll")
attr_exe=$(attributes "$target/sub/EVILHELP.EXE")
cat > "$work/plant.reg" <<'REG'
REGEDIT4

[HKEY_LOCAL_MACHINE\Software\OrvQBad]
"Installed"="1"
"Count"=dword:0000002a
"Path"=hex(2):25,77,69,6e,64,69,72,25,5c,78,00
"Blob"=hex:00,01,02,ff

[HKEY_LOCAL_MACHINE\Software\OrvQBad\Sub]
"x"=dword:00000001

[HKEY_CURRENT_USER\Software\OrvQ]
"BadValue"="C:\\bad\\bad.exe"
"Home"="http://bad.quarantine.test/"
"Clean"="stays"
REG
orvtool reg import "$work/plant.reg" || fail "cannot plant the registry objects"
orvtool reg export 'HKEY_LOCAL_MACHINE\Software\OrvQBad' > "$work/key.before"
orvtool reg export 'HKEY_CURRENT_USER\Software\OrvQ' > "$work/values.before"
save_hosts && printf '127.0.0.1 ads.quarantine.test\r\n10.0.0.1 clean.quarantine.test\r\n' >> "$hosts"

# 1. Mode 7 (a target with +a) removes the files and the folder after
#    quarantining them; mode 5 (+s with DoAutoClean) the registry objects and
#    the hosts entry.
timeout 120 "${runner[@]}" "$prog/Orvane.exe" "$(win "$target")" +a "+l:$(win "$work/logs1")" ||
  fail "the mode 7 run failed"
sleep 1   # the automatic names differ by their seconds
timeout 120 "${runner[@]}" "$prog/Orvane.exe" +s "+p:$(win "$work/autoclean.ini")" "+l:$(win "$work/logs2")" ||
  fail "the mode 5 run failed"
[ -n "$(first_log "$work/logs1")" ] && [ -n "$(first_log "$work/logs2")" ] || fail "a run saved no log"
[ -e "$target/evilbar.dll" ] && fail "the planted library is still there"
[ -e "$target/sub/EVILHELP.EXE" ] && fail "the planted program is still there"
[ -e "$target/EvilFolder" ] && fail "the planted folder is still there"
[ -f "$target/keep.txt" ] || fail "the clean file was removed"
orvtool reg export 'HKEY_LOCAL_MACHINE\Software\OrvQBad' > "$work/key.removed" 2>/dev/null
grep -q 'OrvQBad' "$work/key.removed" && fail "the planted key is still there"
grep -aq 'ads.quarantine.test' "$hosts" && fail "the hosts entry is still there"

mapfile -t archives < <(ls "$prog/Quarantine"/auto-quarantine-*.bckp 2>/dev/null)
[ ${#archives[@]} -eq 2 ] || fail "expected two automatic archives, found ${#archives[@]}: ${archives[*]:-none}"
orvtool archive list "$(win "$prog/Quarantine")" > "$work/list.txt" || fail "the archives cannot be listed"
for a in "${archives[@]}"; do
  orvtool archive history "$(win "$a")" > "$work/history.txt" || fail "no history in $a"
  grep -aq '^\[ArchiveData\]' "$work/history.txt" || fail "$a: the history has no ArchiveData section"
  grep -aq '^\[Quarantine Test Family\]' "$work/history.txt" || fail "$a: the history has no family section"
done

# 2. Restoring both archives puts everything back.
for a in "${archives[@]}"; do
  orvtool archive restore "$(win "$a")" || fail "restoring $(basename "$a") reported a failure"
done
for f in evilbar.dll sub/EVILHELP.EXE EvilFolder/inner/data.bin; do
  cmp -s "$work/original/$f" "$target/$f" || fail "$f did not come back byte for byte"
done
[ "$(attributes "$target/evilbar.dll")" = "$attr_dll" ] ||
  fail "evilbar.dll came back with the attributes '$(attributes "$target/evilbar.dll")', not '$attr_dll'"
[ "$(attributes "$target/sub/EVILHELP.EXE")" = "$attr_exe" ] ||
  fail "EVILHELP.EXE came back with the attributes '$(attributes "$target/sub/EVILHELP.EXE")', not '$attr_exe'"
orvtool reg export 'HKEY_LOCAL_MACHINE\Software\OrvQBad' > "$work/key.after"
orvtool reg export 'HKEY_CURRENT_USER\Software\OrvQ' > "$work/values.after"
cmp -s "$work/key.before" "$work/key.after" || fail "the key did not come back: $(diff "$work/key.before" "$work/key.after" | head -20)"
cmp -s "$work/values.before" "$work/values.after" || fail "the values did not come back: $(diff "$work/values.before" "$work/values.after" | head -20)"
grep -aEq '^127\.0\.0\.1 +ads\.quarantine\.test' "$hosts" || fail "the hosts line did not come back"
grep -aq 'clean.quarantine.test' "$hosts" || fail "a clean hosts line was lost"

# 3. A removal whose archive cannot be written (a file stands where the
#    quarantine folder belongs) removes nothing and the run still ends.
prog2="$work/Blocked"
mkdir -p "$prog2" "$work/target2"
cp "$prog/Orvane.exe" "$prog/orvhelper.dll" "$prog/reflist.ref" "$prog/prefs.ini" "$prog2/"
printf 'not a folder' > "$prog2/Quarantine"
printf 'planted' > "$work/target2/evilbar.dll"
timeout 120 "${runner[@]}" "$prog2/Orvane.exe" "$(win "$work/target2")" +a "+l:$(win "$work/logs3")"
status=$?
[ $status -eq 124 ] && fail "the run whose archive failed did not end"
[ -f "$work/target2/evilbar.dll" ] || fail "the file was removed although its archive could not be written"
[ -n "$(first_log "$work/logs3")" ] || fail "the run whose archive failed saved no log"

finish "Quarantine end to end"
