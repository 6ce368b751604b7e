#!/usr/bin/env bash
# The monitor as a user runs it, under Wine, with automatic blocking on: a new
# Run value is undone, a program that is a process signature is terminated,
# a second start ends at once, the scanner's commands come only from the
# scanner of the monitor's folder, and the event log saved at exit holds the
# events in its layout.
#   kestrin_e2e.sh SOURCE_DIR BUILD_DIR RUNNER...
set -u
src=$1; build=$2; shift 2
runner=("$@")
work=$(mktemp -d)
monitor=""
trap '[ -n "$monitor" ] && kill $monitor 2>/dev/null; rm -rf "$work"' EXIT
source "$src/tests/e2e/common.sh"
xp_prefix || exit 1
run_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Run'

prog="$work/Kestrin"
mkdir -p "$prog"
cp "$build/apps/Kestrin.exe" "$prog/"
cp "$build/tests/orv_sleeper.exe" "$work/Harmful.exe"
read -r size short long _ < <(orvtool fingerprint "$work/Harmful.exe")
cat > "$work/ref.src" <<SRC
reference "E2E-MONITOR"
stamp 1
family "Monitor Test Family"
object type=3 category=1 vendor="Monitor Test Family" value="$short" match="$long" expected="$size" flag=1 comment="Test program"
object type=3 category=0 vendor="Monitor Test Family" match="user@ads.example[1].txt" flag=0 comment="Tracking cookie"
SRC
orvtool ref build "$work/ref.src" "$prog/reflist.ref" || { echo "FAIL: cannot build the reference file"; exit 1; }
# Autostart keys, processes and cookies guarded, automatic blocking, the log
# saved at exit.
printf '[UserPrefChain]\r\nc26=1\r\nc28=1\r\n[UserPrefChainEx]\r\nc21=1\r\nc25=1\r\n[Custom]\r\nKSmode=1\r\nBLockIEcookies=1\r\n[StartupPrefs]\r\nDoAutoBlockKS=1\r\n' \
  > "$prog/prefs.ini"
run reg delete "$run_key" /v Intruder /f >/dev/null 2>&1
# The cookie folder, with a tracking cookie already in it.
mkdir -p "$work/cookies"
printf 'old cookie' > "$work/cookies/user@ads.example[1].txt"
printf 'kept' > "$work/cookies/user@friend[1].txt"
run reg add 'HKCU\Software\Microsoft\Windows\CurrentVersion\Explorer\Shell Folders' /v Cookies \
  /d "$(win "$work/cookies")" /f >/dev/null 2>&1

"${runner[@]}" "$prog/Kestrin.exe" &
monitor=$!
wintool wait-window TKSMon 30 || fail "the monitor window did not appear"
sleep 2
[ -f "$prog/mp" ] || fail "no snapshot file was written at the first start"

[ -f "$work/cookies/user@ads.example[1].txt" ] && fail "the cookie in the folder was not swept at start"
[ -f "$work/cookies/user@friend[1].txt" ] || fail "a cookie no mask matches was deleted"
# A tracking cookie written while the monitor runs is deleted as it appears.
# It is written beside the folder and moved in, so that it appears whole: a
# file written in place exists empty for a moment, and a monitor that looks
# then deletes it at 0 bytes, which is right but not the event checked below.
printf 'new cookie!' > "$work/new-cookie.tmp"
mv "$work/new-cookie.tmp" "$work/cookies/User@Ads.Example[1].txt"
for _ in $(seq 1 25); do [ -f "$work/cookies/User@Ads.Example[1].txt" ] || break; sleep 0.2; done
[ -f "$work/cookies/User@Ads.Example[1].txt" ] && fail "the new tracking cookie was not deleted"

# 1. A new Run value is deleted at once.
run reg add "$run_key" /v Intruder /d 'C:\intruder.exe' /f >/dev/null 2>&1
gone=0
for _ in $(seq 1 30); do
  run reg query "$run_key" /v Intruder >/dev/null 2>&1 || { gone=1; break; }
  sleep 0.2
done
[ $gone -eq 1 ] || fail "the new Run value was not undone"

# 2. A program whose size and fingerprints are a process signature is
#    terminated with exit code 0xFFFFFFF7.
timeout 120 "${runner[@]}" "$build/tests/e2e/orv_wintool.exe" run "$(win "$work/Harmful.exe")"
status=$?
[ $status -eq 247 ] || fail "the recognised program ended with $status, not 0xFFFFFFF7"

# 3. A dialog titled like a web-install warning is closed when the browser
#    owns it, and left alone when another program does.
cp "$build/tests/e2e/orv_wintool.exe" "$work/iexplore.exe"
cp "$build/tests/e2e/orv_wintool.exe" "$work/notepad.exe"
timeout 60 "${runner[@]}" "$work/iexplore.exe" dialog "Security Warning" 10
[ $? -eq 0 ] || fail "the browser's web-install dialog was not closed"
timeout 60 "${runner[@]}" "$work/notepad.exe" dialog "Security Warning" 3
[ $? -eq 1 ] || fail "another program's dialog was closed"

# 3b. A second start ends at once and leaves the first running.
timeout 60 "${runner[@]}" "$prog/Kestrin.exe"
[ $? -eq 0 ] || fail "the second start did not end cleanly"
kill -0 $monitor 2>/dev/null || fail "the first monitor ended"

# 4. The scanner's commands and events count only when they come from
#    Orvane.exe in the monitor's folder: here a stand-in of that name.
cp "$build/tests/e2e/orv_wintool.exe" "$prog/Orvane.exe"
cp "$build/tests/e2e/orv_wintool.exe" "$work/Orvane.exe"
scanner() { run "$prog/Orvane.exe" "$@"; }
stranger() { run "$work/Orvane.exe" "$@"; }
stranger send TKSMon 67 '@a^b^c^d^e^Stranger event^g^' || fail "a message was not answered with 1"
scanner send TKSMon 67 '@Orvane event (Started Scan)^b^c^d^e^Scanner event^detail g^' ||
  fail "the scanner's event was not answered with 1"
# Paused by a stranger: nothing happens, the next change is still undone.
stranger send TKSMon 4097 '@_bringtofront^_relay(128)^_forcereinit'
run reg add "$run_key" /v Second /d 'C:\second.exe' /f >/dev/null 2>&1
sleep 2
run reg query "$run_key" /v Second >/dev/null 2>&1 && fail "a stranger's pause stopped the guard"
# Paused by the scanner: the change stays; resumed, the snapshot takes it.
scanner send TKSMon 4097 '@_bringtofront^_relay(128)^_forcereinit' || fail "pause not answered"
run reg add "$run_key" /v Paused /d 'C:\paused.exe' /f >/dev/null 2>&1
sleep 2
run reg query "$run_key" /v Paused >/dev/null 2>&1 || fail "the paused monitor undid a change"
scanner send TKSMon 4098 '@_bringtofront^_relay(128)^_forcereinit' || fail "resume not answered"
sleep 2
run reg query "$run_key" /v Paused >/dev/null 2>&1 || fail "the resumed monitor undid a change made while paused"

# 5. Closing saves the event log in its layout.
wintool close-window TKSMon || fail "cannot close the monitor"
for _ in $(seq 1 100); do kill -0 $monitor 2>/dev/null || break; sleep 0.2; done
if kill -0 $monitor 2>/dev/null; then fail "the monitor did not end"; else monitor=""; fi
run reg delete "$run_key" /v Paused /f >/dev/null 2>&1
log=$(ls "$prog"/Kestrin\ Event-log\ *.txt 2>/dev/null | head -1)
if [ -z "$log" ]; then
  fail "no event log was saved at exit"
else
  sep='==============================================='
  has_block "$log" "Total number of events:8" "$sep" || fail "the log does not count eight events"
  [ "$(grep -ac " - Monitoring paused by Orvane" "$log")" = 1 ] || fail "the scanner's pause is not in the log once"
  grep -aq "^[0-9].* - Registry modification detected"$'\r$' "$log" || fail "no registry event title"
  has_block "$log" "Root:HKEY_CURRENT_USER" "Key:Software\\Microsoft\\Windows\\CurrentVersion\\Run" \
    "Value:Intruder" "Data:" "New Data:C:\\intruder.exe" "" \
    "Attempt to alter the autostart section (Blocked)" "" "$sep" || fail "the registry event is not in the log"
  has_block "$log" "Object:harmful.exe" || fail "the process event is not in the log"
  grep -aq "This object was found active in memory (Blocked)" "$log" || fail "the process event is not blocked"
  grep -aq "^[0-9].* - Scanner event"$'\r$' "$log" || fail "the scanner's event is not in the log"
  has_block "$log" "Orvane event (Started Scan)" "b" "c" "d" "e" "" "detail g" || fail "the scanner's event lines"
  grep -aq "Stranger event" "$log" && fail "a stranger's event reached the log"
  grep -aq "Value:Second" "$log" || fail "the change after the stranger's pause is not in the log"
  has_block "$log" "WebInstallation blocked event" "Parentprocess:iexplore.exe" '"Security Warning"' ||
    fail "the web-install event is not in the log"
  has_block "$log" "Name: user@ads.example[1].txt" "Size: 10 Bytes." || fail "the swept cookie's event"
  has_block "$log" "Name: User@Ads.Example[1].txt" "Size: 11 Bytes." || fail "the new cookie's event"
  [ "$(count_line "$log" "Name: User@Ads.Example[1].txt")" = 1 ] || fail "the new cookie gave more than one event"
fi
finish kestrin_e2e
