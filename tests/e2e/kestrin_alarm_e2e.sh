#!/usr/bin/env bash
# The monitor beside the real scanner, under Wine, in a prefix of its own.
# With automatic blocking off the alarm window asks about a new Run value
# (a driver presses Block), another (Accept) and a recognised program
# (Accept: it lands in "filters" and is left alone after a restart). The
# scanner's monitor button shows the monitor, its statistics reset empties
# the event list, a scan's events reach the monitor; a second Kestrin.exe
# brings the first to the front; reload, pause and resume from the
# scanner's folder take effect; the scanner comes to the front only for the
# monitor of its own folder.
#   kestrin_alarm_e2e.sh SOURCE_DIR BUILD_DIR RUNNER...
set -u
src=$1; build=$2; shift 2
runner=("$@")
work=$(mktemp -d)
monitor=""; scanner_pid=""; harmful=""
source "$src/tests/e2e/common.sh"
trap 'for p in $monitor $scanner_pid $harmful; do kill "$p" 2>/dev/null; done; end_private_prefix' EXIT
private_prefix || exit 1
xp_prefix || exit 1
c="$WINEPREFIX/drive_c"
prog="$c/ks"
run_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Run'
mkdir -p "$prog" "$c/apps" "$c/scan"
cp "$build/apps/Kestrin.exe" "$build/apps/Orvane.exe" "$build/helper/orvhelper.dll" "$prog/"
cp "$build/tests/orv_sleeper.exe" "$c/apps/Harmful.exe"
printf 'harmless' > "$c/scan/notes.dat"
read -r size short long _ < <(orvtool fingerprint "$c/apps/Harmful.exe")
cat > "$work/ref.src" <<SRC
reference "E2E-ALARM"
stamp 1
family "Alarm Test Family"
object type=3 category=1 vendor="Alarm Test Family" value="$short" match="$long" expected="$size" flag=1 comment="Test program"
SRC
orvtool ref build "$work/ref.src" "$prog/reflist.ref" || { echo "FAIL: cannot build the reference file"; exit 1; }
# Both programs read this file: the monitor guards the autostart keys and
# the programs without blocking by itself and saves its log at exit; the
# scanner scans only its path and sends its events.
prefs() {
  printf '[UserPrefChain]\r\nc4=0\r\nc5=1\r\nc6=0\r\nc8=0\r\nc9=0\r\nc11=1\r\nc26=1\r\nc28=1\r\nc31=0\r\nc33=0\r\n'
  printf '[UserPrefChainEx]\r\nc25=1\r\nc26=1\r\nc29=1\r\n[Custom]\r\nKSmode=1\r\n'
  printf '[Paths]\r\nScanPaths=C:\\scan\r\n[StartupPrefs]\r\nDoAutoBlockKS=%s\r\n' "$1"
}
prefs 0 > "$prog/prefs.ini"
for v in BlockMe AcceptMe AfterReload Paused; do run reg delete "$run_key" /v $v /f >/dev/null 2>&1; done
value_present() { run reg query "$run_key" /v "$1" >/dev/null 2>&1; }
start_monitor() {
  "${runner[@]}" "$prog/Kestrin.exe" &
  monitor=$!
  wintool wait-window TKSMon 30 || fail "the monitor window did not appear"
  sleep 2
}
stop_monitor() {
  wintool close-window TKSMon || fail "cannot close the monitor"
  for _ in $(seq 1 100); do kill -0 "$monitor" 2>/dev/null || break; sleep 0.2; done
  if kill -0 "$monitor" 2>/dev/null; then fail "the monitor did not end"; else monitor=""; fi
}
snapshot_has() { orvtool xor "$prog/mp" "$work/mp.txt" >/dev/null && grep -aq "$1" "$work/mp.txt"; }
start_monitor
# shows_text ID TEXT: the alarm window's line ID reads TEXT within 5 s (the
# window is found before all of its lines are made).
shows_text() {
  local i
  for i in $(seq 25); do
    [ "$(wintool text Tksevwin "$1" | tr -d '\r')" = "$2" ] && return 0
    sleep 0.2
  done
  return 1
}

# 1. Block: the new value is deleted.
run reg add "$run_key" /v BlockMe /d 'C:\block.exe' /f >/dev/null 2>&1
wintool wait-window Tksevwin 15 || fail "no alarm window for a new Run value"
shows_text 32 BlockMe || fail "the alarm does not name the value BlockMe"
wintool press Tksevwin 1066 15 || fail "cannot press Block"
sleep 1
value_present BlockMe && fail "the blocked value is still there"
snapshot_has BlockMe && fail "the blocked value reached the snapshot"
# 2. Accept: the value stays and the snapshot takes it.
run reg add "$run_key" /v AcceptMe /d 'C:\accept.exe' /f >/dev/null 2>&1
wintool wait-window Tksevwin 15 || fail "no alarm window for the second Run value"
shows_text 34 'C:\accept.exe' || fail "the alarm does not show the new data"
wintool press Tksevwin 1067 15 || fail "cannot press Accept"
sleep 1
value_present AcceptMe || fail "the accepted value was removed"
snapshot_has AcceptMe || fail "the accepted value is not in the snapshot"
wintool wait-window Tksevwin 2 && fail "an accepted value was asked about again"
# 3. A recognised program, accepted: it keeps running.
"${runner[@]}" "$c/apps/Harmful.exe" &
harmful=$!
wintool wait-window Tksevwin 30 || fail "no alarm window for the recognised program"
[ "$(wintool text Tksevwin 30 | tr -d '\r' | tr A-Z a-z)" = harmful.exe ] || fail "the alarm does not name the program"
[ "$(wintool text Tksevwin 34 | tr -d '\r')" = 'Test program' ] || fail "the alarm does not show the comment"
wintool press Tksevwin 1067 15 || fail "cannot accept the program"
sleep 2
kill -0 "$harmful" 2>/dev/null || fail "the accepted program was terminated"

# 4. The real scanner: its monitor button shows the monitor.
"${runner[@]}" "$prog/Orvane.exe" &
scanner_pid=$!
wintool wait-window TORVCore 60 || fail "the scanner window did not appear"
wintool minimise TKSMon
sleep 5  # the scanner's start-up
wintool post TORVCore 102 || fail "cannot press the scanner's monitor button"
sleep 2
wintool visible TKSMon || fail "the scanner's show command did not bring the monitor up"
# 5. Resetting the statistics (keeping no session events) empties the event list.
wintool post TORVCore 309 || fail "cannot press the statistics reset"
wintool press TOrvWindow 1 30 || fail "cannot confirm the reset"
# 6. A scan's start and end reach the monitor as events.
wintool wizard 1 120 >/dev/null || fail "the scan did not run"
# 7. A second monitor brings the first to the front and ends.
wintool minimise TKSMon
timeout 60 "${runner[@]}" "$prog/Kestrin.exe"
[ $? -eq 0 ] || fail "the second start did not end cleanly"
sleep 1
wintool visible TKSMon || fail "the second start did not bring the first to the front"
wintool close-window TORVCore
for _ in $(seq 1 100); do kill -0 "$scanner_pid" 2>/dev/null || break; sleep 0.2; done
kill -0 "$scanner_pid" 2>/dev/null && fail "the scanner did not end"
scanner_pid=""

# 8. From the scanner's folder (a stand-in of its name): reload takes the
#    new settings, with automatic blocking on; pause and resume.
cp "$build/tests/e2e/orv_wintool.exe" "$prog/Orvane.exe"
command_text='@_bringtofront^_relay(128)^_forcereinit'
prefs 1 > "$prog/prefs.ini"
run "$prog/Orvane.exe" send TKSMon 4099 "$command_text" || fail "reload not answered"
run reg add "$run_key" /v AfterReload /d 'C:\reload.exe' /f >/dev/null 2>&1
gone=0
for _ in $(seq 1 30); do value_present AfterReload || { gone=1; break; }; sleep 0.2; done
[ $gone -eq 1 ] || fail "after the reload the new Run value was not undone by itself"
wintool wait-window Tksevwin 1 && fail "an alarm was shown after the reload"
run "$prog/Orvane.exe" send TKSMon 4097 "$command_text" || fail "pause not answered"
run reg add "$run_key" /v Paused /d 'C:\paused.exe' /f >/dev/null 2>&1
sleep 2
value_present Paused || fail "the paused monitor undid a change"
run "$prog/Orvane.exe" send TKSMon 4098 "$command_text" || fail "resume not answered"
sleep 2
value_present Paused || fail "the resumed monitor undid a change made while paused"
snapshot_has Paused || fail "resuming did not take a new snapshot"
stop_monitor

log=$(ls "$prog"/Kestrin\ Event-log\ *.txt 2>/dev/null | head -1)
if [ -z "$log" ]; then
  fail "no event log was saved at exit"
else
  grep -aq "BlockMe" "$log" && fail "the event list was not emptied by the statistics reset"
  grep -aq "Scan-mode:" "$log" || fail "the scanner's scan events are not in the log"
  has_block "$log" "Value:AfterReload" || fail "the change after the reload is not in the log"
fi
orvtool objlist dump "$prog/filters" > "$work/filters.txt" || fail "no allowed process list was saved"
grep -aqi 'harmful.exe' "$work/filters.txt" || fail "the accepted program is not in filters"

# 9. After a restart the accepted program is not reported (blocking is on now).
kill "$harmful" 2>/dev/null; harmful=""
rm -f "$prog"/Kestrin\ Event-log\ *.txt
start_monitor
"${runner[@]}" "$c/apps/Harmful.exe" &
harmful=$!
sleep 5
kill -0 "$harmful" 2>/dev/null || fail "the accepted program was terminated after a restart"
stop_monitor
log=$(ls "$prog"/Kestrin\ Event-log\ *.txt 2>/dev/null | head -1)
[ -n "$log" ] && grep -aqi "harmful.exe" "$log" && fail "the accepted program was reported after a restart"
kill "$harmful" 2>/dev/null; harmful=""

# 10. The scanner comes to the front only for Kestrin.exe of its own folder.
cp "$build/apps/Orvane.exe" "$prog/Orvane.exe"
cp "$build/tests/e2e/orv_wintool.exe" "$prog/Kestrin.exe"
cp "$build/tests/e2e/orv_wintool.exe" "$c/apps/Kestrin.exe"
"${runner[@]}" "$prog/Orvane.exe" &
scanner_pid=$!
wintool wait-window TORVCore 60 || fail "the scanner window did not appear again"
sleep 5
show_text='@_wuagkxlwndxw^_moqma(46)^_30629'
wintool minimise TORVCore
run "$c/apps/Kestrin.exe" send TORVCore 5096 "$show_text" || fail "a stranger's message was not answered with 1"
sleep 1
wintool visible TORVCore && fail "a stranger brought the scanner to the front"
run "$prog/Kestrin.exe" send TORVCore 5096 "$show_text" || fail "the monitor's message was not answered with 1"
sleep 1
wintool visible TORVCore || fail "the monitor's open command did not bring the scanner to the front"
wintool close-window TORVCore
for _ in $(seq 1 100); do kill -0 "$scanner_pid" 2>/dev/null || break; sleep 0.2; done
scanner_pid=""
for v in AcceptMe Paused; do run reg delete "$run_key" /v $v /f >/dev/null 2>&1; done
finish kestrin_alarm_e2e
