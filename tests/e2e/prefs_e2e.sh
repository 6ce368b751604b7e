#!/usr/bin/env bash
# The preferences window of the real scanner under Wine: Orvane.exe started
# in a prefix of its own, its "Settings" picture clicked, boxes ticked, the
# guard level slider moved and the size field typed into by window messages,
# then "Proceed". The settings must be in prefs.ini, the autostart values of
# both programs and the explorer verb in the registry (the program path
# quoted), and, with no monitor running, the autostart snapshot "mp" taken
# again. A second opening turns them off again: the values and verb keys go.
#   prefs_e2e.sh SOURCE_DIR BUILD_DIR RUNNER...
set -u
src=$1; build=$2; shift 2
runner=("$@")
work=$(mktemp -d)
source "$src/tests/e2e/common.sh"
scanner_prefix || exit 1
tool() { run "$build/tests/e2e/orv_wintool.exe" "$@"; }

prog="$c/e2e/prog"
mkdir -p "$prog" "$c/e2e/mylogs"
cp "$build/apps/Orvane.exe" "$build/helper/orvhelper.dll" "$prog/"
orvtool ref build "$(win "$src/data/signatures.src")" 'C:\e2e\prog\reflist.ref' >/dev/null ||
  { echo "FAIL: cannot build the reference file"; exit 1; }
# The settings the run starts from: safe mode on, the rest off, no splash.
cat > "$prog/prefs.ini" <<'INI'
[UserPrefChain]
c14=1
[UserPrefChainEx]
c39=1
[Custom]
KSmode=0
SkipKb=64
[Paths]
logfilepath=C:\e2e\prog
INI
sed -i 's/$/\r/' "$prog/prefs.ini"
run reg add 'HKLM\Software\Microsoft\Windows\CurrentVersion\Run' /f >/dev/null 2>&1

# Control ids of the preferences window (ui/win32/preferences.h): the page
# buttons from 100, "Proceed" 123, the check boxes 300 + their row in the
# model's table, the log folder field 411, the size field 417, the slider 420.
P=Tprefform
open_prefs() { tool open-prefs 120 || fail "the preferences window did not open"; }
click() { tool click $P "$1" || fail "cannot click control $1"; }

"${runner[@]}" 'C:\e2e\prog\Orvane.exe' &
scanner_pid=$!
open_prefs
click 100                      # General
click 300                      # Run at Windows start up
click 303                      # Safe mode: off
tool set-text $P 411 'C:\e2e\mylogs' || fail "cannot type the log folder"
click 101                      # Scanning
click 306                      # Skip files larger than
tool set-text $P 417 '2048' || fail "cannot type the size"
click 102                      # Advanced
click 313                      # Enable shell extension
click 312                      # Move deleted files to recycle bin
click 103                      # Kestrin
click 318                      # Load Kestrin on Windows start up
tool slide $P 420 70 || fail "cannot move the slider"
click 105                      # Automation
click 442                      # Perform smart system-scan
click 325                      # Close Orvane after start-up scan
mp_before=$(md5sum < "$prog/mp" 2>/dev/null)
click 123                      # Proceed
sleep 1
tool visible $P && fail "the preferences window stayed open after Proceed"

ini() { tr -d '\r' < "$prog/prefs.ini"; }
section_key() {  # section_key SECTION KEY: the key's value in the file
  ini | awk -v s="[$1]" -v k="$2" '/^\[/ {in_s = ($0 == s)} in_s && index($0, k "=") == 1 {print substr($0, length(k) + 2); exit}'
}
expect_key() {
  [ "$(section_key "$1" "$2")" = "$3" ] || fail "prefs.ini [$1] $2 is \"$(section_key "$1" "$2")\", expected \"$3\""
}
expect_key UserPrefChain c10 1
expect_key UserPrefChain c14 0
expect_key UserPrefChain c7 1
expect_key UserPrefChain c13 1
expect_key Custom SkipKb 2048
expect_key Custom KSmode 2
expect_key StartupPrefs Mode 2
expect_key StartupPrefs DoAutoClose 1
expect_key Paths logfilepath 'C:\e2e\mylogs'
expect_key UserPrefChainEx c39 1

run_key='SOFTWARE\Microsoft\Windows\CurrentVersion\Run'
expect_value() {  # expect_value KEY NAME DATA
  local got
  got=$(tool reg-value "$1" "$2" | tr -d '\r')
  [ "$got" = "[$3]" ] || fail "HKLM\\$1 \"$2\" is \"$got\", expected \"[$3]\""
}
expect_value "$run_key" Orvane '"C:\e2e\prog\Orvane.exe" +c'
expect_value "$run_key" Kestrin '"C:\e2e\prog\Kestrin.exe"'
expect_value 'SOFTWARE\Classes\Directory\shell\Scan with Orvane...\Command' '' \
  '"C:\e2e\prog\Orvane.exe" "%1" "+SD" '
expect_value 'SOFTWARE\Classes\Drive\shell\Scan with Orvane...\Command' '' \
  '"C:\e2e\prog\Orvane.exe" "%1" "+SD"'
# No monitor runs: the snapshot was taken again, with the new Run values.
if [ "$(md5sum < "$prog/mp" 2>/dev/null)" = "$mp_before" ]; then
  fail "the autostart snapshot was not written again"
fi
orvtool xor "$(win "$prog/mp")" "$(win "$work/mp.txt")" >/dev/null 2>&1
grep -aq 'Kestrin=' "$work/mp.txt" || fail "the snapshot does not hold the new Run value"

# The second opening shows what was saved; turning the three off removes them.
open_prefs
click 100
click 300
click 102
click 313
click 103
click 318
click 123
sleep 1
tool reg-value "$run_key" Orvane >/dev/null && fail "the Run value Orvane is still there"
tool reg-value "$run_key" Kestrin >/dev/null && fail "the Run value Kestrin is still there"
tool reg-value 'SOFTWARE\Classes\Directory\shell\Scan with Orvane...\Command' '' >/dev/null &&
  fail "the folder verb is still there"
tool reg-value 'SOFTWARE\Classes\Drive\shell\Scan with Orvane...\Command' '' >/dev/null &&
  fail "the drive verb is still there"
expect_key UserPrefChain c10 0

# With a monitor running, each Run value is written between its pause (4097)
# and resume (4098), and after the save it is told to reload (4099); the
# snapshot is then the monitor's to take and stays as it was. The monitor is
# Kestrin.exe of the scanner's folder (a stand-in of that name); a window of
# the monitor's class run by another program hears nothing.
tool listen TKSMon 90 > "$c/e2e/stranger.txt" &
stranger_pid=$!
tool wait-window TKSMon 30 || fail "no stranger's monitor window"
cp "$build/tests/e2e/orv_wintool.exe" "$prog/Kestrin.exe"
run 'C:\e2e\prog\Kestrin.exe' listen TKSMon 90 > "$c/e2e/monitor.txt" &
monitor_pid=$!
for _ in $(seq 1 50); do [ "$(tool count-windows TKSMon | tr -d '\r')" = 2 ] && break; sleep 0.2; done
mp_before=$(md5sum < "$prog/mp" 2>/dev/null)
open_prefs
click 100
click 300                      # Run at Windows start up, on again
click 123
sleep 1
commands=$(tr -d '\r' < "$c/e2e/monitor.txt" | tr '\n' ' ')
[ "$commands" = "4097 sender 4098 sender 4097 sender 4098 sender 4099 sender " ] || fail "the monitor got \"$commands\""
[ "$(md5sum < "$prog/mp")" = "$mp_before" ] || fail "the snapshot was taken again while the monitor runs"
[ -s "$c/e2e/stranger.txt" ] && fail "a stranger's monitor window got \"$(tr -d '\r' < "$c/e2e/stranger.txt")\""
expect_value "$run_key" Orvane '"C:\e2e\prog\Orvane.exe" +c'
kill $monitor_pid $stranger_pid 2>/dev/null
wait $monitor_pid $stranger_pid 2>/dev/null

# The monitor's "Kestrin Settings" command opens the window on the monitor's
# page, but only from the monitor beside the scanner: the same message from
# another program is ignored.
settings_command='@_wuagkxlwndxw^_moqma(46)^_30629'
tool send TORVCORE 5097 "$settings_command" || fail "the scanner did not answer the command"
sleep 1
tool visible $P && fail "another program opened the preferences"
cp "$build/tests/e2e/orv_wintool.exe" "$prog/Kestrin.exe"
run 'C:\e2e\prog\Kestrin.exe' send TORVCORE 5097 "$settings_command" || fail "the scanner did not answer the monitor"
for _ in $(seq 1 50); do tool visible $P && break; sleep 0.2; done
tool visible $P || fail "the monitor's command did not open the preferences"
title=$(tool text $P 120 | tr -d '\r')
[ "$title" = "Kestrin Settings" ] || fail "the monitor's command opened \"$title\""
tool close-window $P
sleep 1

# Closing by the title bar stores nothing, not even when the scanner saves
# its settings as it closes.
open_prefs
click 100
click 303
tool close-window $P || fail "cannot close the preferences window"
sleep 1
tool visible $P && fail "the preferences window stayed open after closing it"
tool close-window TORVCORE || fail "no scanner window to close"
for _ in $(seq 1 100); do kill -0 $scanner_pid 2>/dev/null || break; sleep 0.2; done
if kill -0 $scanner_pid 2>/dev/null; then fail "the scanner did not close"; else scanner_pid=""; fi
expect_key UserPrefChain c14 0
expect_key Custom KSmode 2

finish "Preferences end to end"
