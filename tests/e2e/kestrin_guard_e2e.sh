#!/usr/bin/env bash
# The monitor cannot be hung, silenced or bypassed, under Wine, in a prefix
# of its own. With an alarm open for a new Run value, each way of ending or
# stopping it (pause/resume/pause, monitoring off and on, WM_QUIT, the end
# of the session, closing) is answered within seconds, never shows two
# alarms for the change, and never takes the change as accepted: it is asked
# again. A program that writes its Run value back at once for seconds ends
# without it. The scanner's commands: from the scanner of the folder, also
# started through its 8.3 path; a stranger is refused; a stranger that puts
# the scanner's window in wParam gets a pause that shows. The window is
# shown at start, stays above others, minimizes into the notification area
# and keeps its place.
#   kestrin_guard_e2e.sh SOURCE_DIR BUILD_DIR RUNNER...
set -u
src=$1; build=$2; shift 2
runner=("$@")
work=$(mktemp -d)
source "$src/tests/e2e/common.sh"
monitor_prefix || exit 1
listener=""
trap '[ -n "$monitor" ] && kill "$monitor" 2>/dev/null; [ -n "$listener" ] && kill "$listener" 2>/dev/null; end_private_prefix' EXIT
prog="$c/Kestrin Folder"
run_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Run'
mkdir -p "$prog" "$c/apps"
cp "$build/apps/Kestrin.exe" "$prog/"
cp "$build/tests/e2e/orv_wintool.exe" "$prog/Orvane.exe"     # the scanner of the folder
cp "$build/tests/e2e/orv_wintool.exe" "$c/apps/Orvane.exe"   # a stranger of the same name
printf 'reference "E2E-GUARD"\nstamp 1\nfamily "F"\n' > "$work/ref.src"
orvtool ref build "$work/ref.src" "$prog/reflist.ref" >/dev/null || { echo "FAIL: cannot build the reference file"; exit 1; }
# prefs AUTOBLOCK [BROWSER]: autostart keys guarded, browser keys too when
# BROWSER is 1; the event log saved at exit.
prefs() {
  printf '[UserPrefChain]\r\nc26=1\r\nc27=%s\r\n[UserPrefChainEx]\r\nc25=1\r\n[Custom]\r\nKSmode=1\r\n' "${2:-0}"
  printf '[StartupPrefs]\r\nDoAutoBlockKS=%s\r\n' "$1"
}
command_text='@_bringtofront^_relay(128)^_forcereinit'
value_present() { run reg query "$run_key" /v "$1" >/dev/null 2>&1; }
snapshot_has() { orvtool xor "$prog/mp" "$work/mp.txt" >/dev/null && grep -aq "$1" "$work/mp.txt"; }
alarms() { wintool count-windows Tksevwin | tr -d '\r'; }
start_monitor() {
  "${runner[@]}" "$prog/Kestrin.exe" &
  monitor=$!
  wintool wait-window TKSMon 30 || fail "$1: the monitor window did not appear"
  sleep 1
  wintool visible TKSMon || fail "$1: the window is not shown at start (minimized start is off)"
}
# ended SECONDS: the monitor process has ended within SECONDS.
ended() {
  local i
  for i in $(seq 1 $(( $1 * 5 ))); do kill -0 "$monitor" 2>/dev/null || { monitor=""; return 0; }; sleep 0.2; done
  return 1
}
# asked_once NAME: one alarm is open for the change, and it stays one.
asked_once() {
  wintool wait-window Tksevwin 15 || { fail "$1: no alarm for the change"; return 1; }
  sleep 2
  [ "$(alarms)" = 1 ] || fail "$1: $(alarms) alarms for one change"
}
# The value is asked about again, and Block ends the matter.
block_again() {
  asked_once "$1, asked again" || return
  wintool press Tksevwin 1066 15 || fail "$1: cannot press Block"
  sleep 1
  value_present Pending && fail "$1: the blocked value is still there"
}

# 1. An alarm open, then each scenario.
prefs 0 > "$prog/prefs.ini"
scenarios=(pause-resume-pause tray-off-on quit-thread end-session close)
for scenario in "${scenarios[@]}"; do
  rm -f "$prog/mp"
  run reg delete "$run_key" /v Pending /f >/dev/null 2>&1
  start_monitor "$scenario"
  run reg add "$run_key" /v Pending /d 'C:\pending.exe' /f >/dev/null 2>&1
  asked_once "$scenario" || { kill "$monitor" 2>/dev/null; monitor=""; continue; }
  restart=0
  case $scenario in
    pause-resume-pause)
      for id in 4097 4098 4097; do
        run "$prog/Orvane.exe" send TKSMon $id "$command_text" || fail "$scenario: command $id not answered in time"
      done
      sleep 2
      [ "$(alarms)" = 0 ] || fail "$scenario: the alarm stayed open while paused"
      run "$prog/Orvane.exe" send TKSMon 4098 "$command_text" || fail "$scenario: resume not answered in time";;
    tray-off-on)
      wintool command TKSMon 901 || fail "$scenario: switching off not answered"
      wintool command TKSMon 901 || fail "$scenario: switching on not answered";;
    quit-thread) wintool quit-thread TKSMon || fail "$scenario: cannot post WM_QUIT"; restart=1;;
    end-session) wintool end-session TKSMon || fail "$scenario: the session end was not answered in time"; restart=1;;
    close) wintool close-window TKSMon || fail "$scenario: cannot close"; restart=1;;
  esac
  if [ $restart = 1 ]; then
    ended 10 || { fail "$scenario: the monitor did not end"; kill "$monitor" 2>/dev/null; monitor=""; }
    value_present Pending || fail "$scenario: the unanswered change was undone"
    snapshot_has Pending && fail "$scenario: the unanswered change was stored as accepted"
    start_monitor "$scenario, again"
  else
    snapshot_has Pending && fail "$scenario: the unanswered change was stored as accepted"
  fi
  block_again "$scenario"
  wintool close-window TKSMon
  ended 10 || { fail "$scenario: the monitor did not end at last"; kill "$monitor" 2>/dev/null; monitor=""; }
done

# 2. A writer that puts its Run value back as soon as it is gone; then what
#    32-bit programs write (the 32-bit view, /reg:32, lands under
#    Wow6432Node for HKLM): a Run value and the start page. Browser keys
#    guarded too.
prefs 1 1 > "$prog/prefs.ini"
machine_run='HKLM\Software\Microsoft\Windows\CurrentVersion\Run'
machine_main='HKLM\Software\Microsoft\Internet Explorer\Main'
run reg add "$machine_main" /v 'Start Page' /d 'http://home.example/' /reg:32 /f >/dev/null 2>&1
run reg add "$machine_run" /v Tray32 /d 'C:\tray32.exe' /reg:32 /f >/dev/null 2>&1
rm -f "$prog/mp"
start_monitor rewrite
writes=$(wintool rewrite Rewriter 4 | tr -d '\r')
sleep 1
value_present Rewriter && fail "the value written back for 4 s stayed ($writes writes)"
[ "${writes:-0}" -gt 1 ] || fail "the writer's value was never undone ($writes writes)"
run reg add "$machine_run" /v Intruder32 /d 'C:\intruder32.exe' /reg:32 /f >/dev/null 2>&1
run reg add "$machine_main" /v 'Start Page' /d 'http://hijack.example/' /reg:32 /f >/dev/null 2>&1
sleep 3
run reg query "$machine_run" /v Intruder32 /reg:32 >/dev/null 2>&1 && fail "a Run value of the 32-bit view stayed"
run reg query "$machine_run" /v Tray32 /reg:32 >/dev/null 2>&1 || fail "a Run value of the 32-bit view in the snapshot went"
run reg query "$machine_main" /v 'Start Page' /reg:32 2>/dev/null | grep -q 'http://home.example/' ||
  fail "the start page of the 32-bit view was not written back"

# 3. Who may send: the scanner of the folder, also through its 8.3 path,
#    pauses; a stranger does not; a stranger naming a scanner window of the
#    folder does, and the pause shows in the event log.
short=$(wintool short-path 'C:\Kestrin Folder\Orvane.exe' | tr -d '\r')
case $short in *'~'*) ;; *) fail "no 8.3 path for the scanner: $short";; esac
"${runner[@]}" "$prog/Orvane.exe" listen TORVCore 120 &
listener=$!
wintool wait-window TORVCore 30 || fail "the stand-in scanner window did not appear"
# sender_row NAME PAUSED PROGRAM [CLAIMED-CLASS]: a pause sent by PROGRAM,
# with a window of CLAIMED-CLASS in wParam; PAUSED is 1 when it should take.
sender_row() {
  local name=$1 paused=$2 program=$3 claimed=${4:-}
  run reg delete "$run_key" /v Probe /f >/dev/null 2>&1
  run "$program" send TKSMon 4097 "$command_text" $claimed || fail "$name: the pause was not answered in time"
  run reg add "$run_key" /v Probe /d 'C:\probe.exe' /f >/dev/null 2>&1
  sleep 2
  if value_present Probe; then
    [ "$paused" = 1 ] || fail "$name: the pause took"
  else
    [ "$paused" = 0 ] || fail "$name: the pause did not take"
  fi
  # Gone before the resume, which takes what the registry holds then.
  run reg delete "$run_key" /v Probe /f >/dev/null 2>&1
  run "$prog/Orvane.exe" send TKSMon 4098 "$command_text" || fail "$name: resume not answered"
  sleep 1
}
sender_row "the scanner of the folder" 1 "$prog/Orvane.exe"
sender_row "the scanner through its 8.3 path" 1 "$short"
sender_row "a stranger" 0 "$c/apps/Orvane.exe"
sender_row "a stranger naming the scanner's window" 1 "$c/apps/Orvane.exe" TORVCore
kill "$listener" 2>/dev/null; listener=""
wintool close-window TKSMon
ended 10 || fail "the monitor did not end"
log=$(ls "$prog"/Kestrin\ Event-log\ *.txt 2>/dev/null | tail -1)
if [ -z "$log" ]; then
  fail "no event log was saved at exit"
else
  [ "$(grep -ac "Monitoring paused by Orvane" "$log")" -ge 3 ] || fail "the pauses are not in the event log"
fi

# 4. The window: above the others with c30, minimized into the notification
#    area, its place and size kept at exit with c30 of the tweaks.
printf '[UserPrefChain]\r\nc30=1\r\n[UserPrefChainEx]\r\nc30=1\r\n' > "$prog/prefs.ini"
start_monitor window
[ "$(wintool state TKSMon | tr -d '\r')" = "shown topmost" ] || fail "the window is not shown above the others: $(wintool state TKSMon)"
wintool place TKSMon 100 120 560 240 || fail "cannot move the window"
wintool minimise TKSMon
sleep 1
case $(wintool state TKSMon | tr -d '\r') in hidden*) ;; *) fail "minimized, the window did not go into the notification area";; esac
wintool close-window TKSMon
ended 10 || fail "the monitor did not end after the window checks"
for key in ksx=100 ksy=120 ksw=560 ksh=240; do
  tr -d '\r' < "$prog/prefs.ini" | grep -aqx "$key" || fail "$key was not saved at exit: $(grep -a '^ks' "$prog/prefs.ini" | tr -d '\r' | tr '\n' ' ')"
done
run reg delete "$run_key" /v Pending /f >/dev/null 2>&1
finish kestrin_guard_e2e
