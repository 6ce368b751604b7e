#!/usr/bin/env bash
# The monitor window's menus as a user meets them, under Wine, with the real
# Kestrin.exe in a prefix of its own and confirmation on: the event list's
# "Export event-log" through its save dialog, "Clear event-log" answered
# Cancel and then OK in the message window, the filter page's "Remove
# selected from list" for one of two allowed programs, and the closing
# question answered Cancel and then OK.
#   kestrin_menus_e2e.sh SOURCE_DIR BUILD_DIR RUNNER...
set -u
src=$1; build=$2; shift 2
runner=("$@")
work=$(mktemp -d)
source "$src/tests/e2e/common.sh"
monitor_prefix || exit 1
prog="$c/ksm"
run_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Run'
# The monitor window's controls and menu commands (monitor/win32/monitorwindow.h).
event_counter=14 filter_list=15 clear=952 export=956 select_all=960 invert=962 remove=963
ok=1 cancel=2 message_text=10
mkdir -p "$prog" "$c/out"
cp "$build/apps/Kestrin.exe" "$prog/"
cat > "$work/ref.src" <<'SRC'
reference "E2E-MENUS"
stamp 1
family "Menu Test Family"
object type=3 category=1 vendor="Menu Test Family" value="0" match="0" expected="1" flag=1 comment="Never running"
SRC
orvtool ref build "$work/ref.src" "$prog/reflist.ref" || { echo "FAIL: cannot build the reference file"; exit 1; }
# Two allowed programs of the reference's family.
printf 'family\tMenu Test Family\nrecord\t3\t1\t0\t0\tC:\\\\apps\\\\\t\t0\tfirst.exe\t0\t\t1\tFirst program\nrecord\t3\t1\t0\t0\tC:\\\\apps\\\\\t\t0\tsecond.exe\t1\t\t1\tSecond program\n' \
  > "$work/filters.txt"
orvtool objlist build "$work/filters.txt" "$prog/filters" || { echo "FAIL: cannot build the allowed list"; exit 1; }
# Confirmation on; the autostart keys guarded with automatic blocking, so
# that a new Run value gives an event without a question.
printf '[UserPrefChain]\r\nc14=1\r\nc26=1\r\n[StartupPrefs]\r\nDoAutoBlockKS=1\r\n[Custom]\r\nKSmode=1\r\n' > "$prog/prefs.ini"
for v in MenuOne MenuTwo; do run reg delete "$run_key" /v $v /f >/dev/null 2>&1; done

"${runner[@]}" "$prog/Kestrin.exe" &
monitor=$!
wintool wait-window TKSMon 30 || fail "the monitor window did not appear"
sleep 2
for v in MenuOne MenuTwo; do
  run reg add "$run_key" /v $v /d 'C:\menu.exe' /f >/dev/null 2>&1
  sleep 1
done
events_shown() { wintool text TKSMon $event_counter | tr -d '\r'; }
for _ in $(seq 1 30); do [ "$(events_shown)" = "2 Events logged" ] && break; sleep 0.3; done
[ "$(events_shown)" = "2 Events logged" ] || fail "the two changes did not give two events: $(events_shown)"

# export FILE: the menu's "Export event-log", the dialog answered with FILE.
export_log() {
  wintool command TKSMon $export &
  local menu=$!
  wintool save-as "Export event-log" "$1" 30 || fail "the export dialog did not take $1"
  wait $menu
}
export_log 'C:\out\first.txt'
if [ -f "$c/out/first.txt" ]; then
  has_block "$c/out/first.txt" "Total number of events:2" "===============================================" ||
    fail "the export does not count two events"
  in_log "$c/out/first.txt" "Value:MenuOne" || fail "the export lacks the first change"
  in_log "$c/out/first.txt" "Value:MenuTwo" || fail "the export lacks the second change"
else
  fail "no exported event log"
fi

# Clear: Cancel keeps the events, OK empties the list.
wintool command TKSMon $clear &
menu=$!
wintool wait-window Tksmessage 15 || fail "clearing did not ask"
[ "$(wintool text Tksmessage $message_text | tr -d '\r')" = "Clear Kestrin eventlog?" ] || fail "the clear question is not text 1058"
wintool press Tksmessage $cancel 15 || fail "cannot answer Cancel"
wait $menu
[ "$(events_shown)" = "2 Events logged" ] || fail "Cancel cleared the events: $(events_shown)"
wintool command TKSMon $clear &
menu=$!
wintool press Tksmessage $ok 15 || fail "cannot answer OK"
wait $menu
[ "$(events_shown)" = "0 Events logged" ] || fail "OK did not clear the events: $(events_shown)"
export_log 'C:\out\second.txt'
has_block "$c/out/second.txt" "Total number of events:0" || fail "the export after clearing still counts events"

# The filter page: the second of two programs checked (all, then the first
# one's mark flipped back) and removed after OK.
[ "$(wintool rows TKSMon $filter_list | tr -d '\r')" = "2 hidden" ] || fail "the filter page does not hold two rows"
wintool command TKSMon $select_all || fail "cannot select all"
wintool select-first TKSMon $filter_list 10 || fail "cannot focus the first row"
wintool key TKSMon $filter_list 32 || fail "cannot press space on the first row"
wintool command TKSMon $remove &
menu=$!
wintool wait-window Tksmessage 15 || fail "removing did not ask"
[ "$(wintool text Tksmessage $message_text | tr -d '\r')" = "1 objects will be removed. Continue?" ] ||
  fail "the removal question is not the count and text 1057: $(wintool text Tksmessage $message_text)"
wintool press Tksmessage $ok 15 || fail "cannot confirm the removal"
wait $menu
[ "$(wintool rows TKSMon $filter_list | tr -d '\r')" = "1 hidden" ] || fail "the filter page did not shrink to one row"

# Closing asks: Cancel keeps the monitor, OK ends it.
wintool close-window TKSMon || fail "cannot ask the monitor to close"
wintool wait-window Tksmessage 15 || fail "closing did not ask"
[ "$(wintool text Tksmessage $message_text | tr -d '\r')" = "Do you want to terminate Kestrin ?" ] || fail "the closing question is not text 1062"
wintool press Tksmessage $cancel 15 || fail "cannot answer Cancel to the closing question"
sleep 1
kill -0 "$monitor" 2>/dev/null || fail "Cancel ended the monitor"
wintool close-window TKSMon || fail "cannot ask the monitor to close again"
wintool press Tksmessage $ok 15 || fail "cannot answer OK to the closing question"
for _ in $(seq 1 100); do kill -0 "$monitor" 2>/dev/null || break; sleep 0.2; done
if kill -0 "$monitor" 2>/dev/null; then fail "the monitor did not end"; else monitor=""; fi
orvtool objlist dump "$prog/filters" > "$work/left.txt" || fail "no allowed process list was saved"
grep -aq 'first.exe' "$work/left.txt" || fail "the unchecked program left the list"
grep -aq 'second.exe' "$work/left.txt" && fail "the removed program is still in filters"
for v in MenuOne MenuTwo; do run reg delete "$run_key" /v $v /f >/dev/null 2>&1; done
finish kestrin_menus_e2e
