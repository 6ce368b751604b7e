#!/usr/bin/env bash
# The result and quarantine pages as a user meets them, under Wine: Orvane.exe
# started without switches in a planted prefix of its own; a driver runs the
# wizard's custom scan, ticks every result with the result view's "Select all
# objects", presses Remove with automatic quarantine on, then restores the
# archive from the quarantine page. The planted files, registry value and
# hosts line must be gone after the removal and back after the restore.
#   views_e2e.sh SOURCE_DIR BUILD_DIR RUNNER...
set -u
src=$1; build=$2; shift 2
runner=("$@")
work=$(mktemp -d)
source "$src/tests/e2e/common.sh"
scanner_prefix || exit 1
hosts="$c/windows/system32/drivers/etc/hosts"
tool() { timeout 180 "${runner[@]}" "$build/tests/e2e/orv_wintool.exe" "$@"; }

# The main window's controls and commands (ui/win32/mainwindow.h).
main_button=201 quarantine_picture=122 result_list=603 quarantine_list=607 select_all=801

# --- The planted machine --------------------------------------------------
e2e="$c/e2e"
mkdir -p "$e2e/prog" "$e2e/logs" "$e2e/scan/sub"
cp "$build/apps/Orvane.exe" "$build/helper/orvhelper.dll" "$e2e/prog/"
printf 'MZ gravtool' > "$e2e/scan/gravtool.exe"
printf 'MZ gravhook' > "$e2e/scan/sub/gravhook.dll"
printf 'harmless' > "$e2e/scan/notes.dat"
cat > "$e2e/e2e.src" <<'SRC'
reference "E2E-VIEWS-1"
stamp 20261214
family "Gravelnet Toolbar"
object type=1 category=1 vendor="Gravelnet Toolbar" root=1 location="Software\\Gravelnet" value="Updater" comment="Gravelnet start value"
object type=3 category=0 vendor="Gravelnet Toolbar" match="gravtool.exe" comment="Gravelnet updater"
object type=3 category=0 vendor="Gravelnet Toolbar" match="gravhook.dll" comment="Gravelnet hook"
object type=12 category=1 vendor="Gravelnet Toolbar" match="*" value="ads.gravelnet.test" expected="hosts" comment="Gravelnet hosts entry"
SRC
orvtool ref build "$e2e/e2e.src" "$e2e/prog/reflist.ref" || { echo "FAIL: cannot build the reference file"; exit 1; }
printf 'REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Gravelnet]\n"Updater"="C:\\\\grav\\\\gravtool.exe"\n"Clean"="stays"\n' > "$work/plant.reg"
orvtool reg import "$work/plant.reg" || fail "cannot plant the registry value"
chmod u+w "$hosts" 2>/dev/null
printf '127.0.0.1 ads.gravelnet.test\r\n10.0.0.1 clean.gravelnet.test\r\n' >> "$hosts"

# Custom options: registry, hosts file and the scan path; automatic
# quarantine on, recycle bin and safe mode off; results are not ticked by
# themselves ("Automatically mark all objects in result list" off).
cat > "$e2e/prog/prefs.ini" <<'INI'
[UserPrefChain]
c4=0
c5=1
c6=0
c8=0
c9=0
c11=1
c12=1
c13=0
c14=0
c31=0
c33=1
[UserPrefChainEx]
c11=0
c29=1
[Paths]
ScanPaths=C:\e2e\scan
logfilepath=C:\e2e\logs
INI
sed -i 's/$/\r/' "$e2e/prog/prefs.ini"

registry_has() {  # registry_has VALUE-LINE
  orvtool reg export 'HKEY_CURRENT_USER\Software\Gravelnet' 2>/dev/null | grep -q "$1"
}

# --- The run ---------------------------------------------------------------
"${runner[@]}" 'C:\e2e\prog\Orvane.exe' &
scanner_pid=$!
tool wizard 1 120 > "$work/page.txt" || fail "the wizard's scan did not run: $(cat "$work/page.txt")"
# After the scan the main button shows the result page.
tool click TORVCORE $main_button 60 || fail "cannot press Next after the scan"
rows=$(tool rows TORVCORE $result_list | tr -d '\r')
[ "$rows" = "4 visible" ] || fail "the result page shows \"$rows\", expected 4 visible rows"

tool command TORVCORE $select_all || fail "cannot tick every result"
# A stand-in monitor window (Kestrin.exe of the scanner's folder, the only
# monitor the scanner talks to): removal pauses the monitor before and
# resumes it after, with the scanner's window as the sender.
cp "$build/tests/e2e/orv_wintool.exe" "$e2e/prog/Kestrin.exe"
timeout 180 "${runner[@]}" "$e2e/prog/Kestrin.exe" listen TKSMon 40 > "$work/monitor.txt" &
listener=$!
tool wait-window TKSMon 20 || fail "the stand-in monitor did not start"
tool click TORVCORE $main_button 60 || fail "cannot press Remove"
run "$build/tests/e2e/orv_wintool.exe" close-window TKSMon >/dev/null 2>&1
wait $listener 2>/dev/null
monitor=$(tr -d '\r' < "$work/monitor.txt" | paste -sd,)
[ "$monitor" = "4097 sender,4098 sender" ] || fail "the monitor received \"$monitor\", expected pause and resume"
for f in gravtool.exe sub/gravhook.dll; do
  [ -e "$e2e/scan/$f" ] && fail "$f is still there after the removal"
done
[ -f "$e2e/scan/notes.dat" ] || fail "a clean file was removed"
registry_has '"Updater"' && fail "the planted value is still there after the removal"
registry_has '"Clean"="stays"' || fail "a clean value was touched"
grep -aq 'ads.gravelnet.test' "$hosts" && fail "the hosts line is still there after the removal"
grep -aq 'clean.gravelnet.test' "$hosts" || fail "a clean hosts line was dropped"
archives=$(ls "$e2e/prog/Quarantine/"*.bckp 2>/dev/null | wc -l)
[ "$archives" -eq 1 ] || fail "$archives quarantine archives after the removal, expected 1"

# The quarantine page lists the archive; its first row restored.
tool click TORVCORE $quarantine_picture 30 || fail "cannot open the quarantine page"
rows=$(tool rows TORVCORE $quarantine_list | tr -d '\r')
[ "$rows" = "1 visible" ] || fail "the quarantine page shows \"$rows\", expected 1 visible row"
tool select-first TORVCORE $quarantine_list 20 || fail "cannot select the archive"
tool click TORVCORE $main_button 60 || fail "cannot press Restore"
for f in gravtool.exe sub/gravhook.dll; do
  [ -f "$e2e/scan/$f" ] || fail "$f was not restored"
done
grep -q 'MZ gravtool' "$e2e/scan/gravtool.exe" 2>/dev/null || fail "the restored file lost its content"
registry_has '"Updater"="C:\\\\grav\\\\gravtool.exe"' || fail "the planted value was not restored"
grep -aq 'ads.gravelnet.test' "$hosts" || fail "the hosts line was not restored"

run "$build/tests/e2e/orv_wintool.exe" close-window TORVCORE || fail "no scanner window to close"
for _ in $(seq 1 100); do kill -0 $scanner_pid 2>/dev/null || break; sleep 0.2; done
kill -0 $scanner_pid 2>/dev/null || scanner_pid=""

finish "Result and quarantine views end to end"
