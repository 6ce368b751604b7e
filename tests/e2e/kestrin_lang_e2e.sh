#!/usr/bin/env bash
# The monitor's language, skin and hot keys, under Wine, in a prefix of its
# own: started with the German language file its window shows the German
# captions; with prefs.ini switched to English, the scanner's reload command
# (from a stand-in of the scanner in the monitor's folder) brings the
# English captions, the event counter keeping its number. The hot keys are
# held with the Windows key (modifier code 7) while the monitor runs and
# free again after it ends; their messages minimize the window into the
# notification area and restore it.
#   kestrin_lang_e2e.sh SOURCE_DIR BUILD_DIR RUNNER...
set -u
src=$1; build=$2; shift 2
runner=("$@")
work=$(mktemp -d)
source "$src/tests/e2e/common.sh"
monitor_prefix || exit 1
prog="$c/ks"
mkdir -p "$prog/Lang" "$prog/Skins"
cp "$build/apps/Kestrin.exe" "$prog/"
cp "$src"/data/lang/*.ini "$prog/Lang/"
cp -r "$src/data/skins/Tidewater" "$prog/Skins/"
# The scanner's stand-in: the driver under the scanner's name, so that the
# monitor takes its commands.
cp "$build/tests/e2e/orv_wintool.exe" "$prog/Orvane.exe"
cat > "$work/ref.src" <<SRC
reference "E2E-LANG"
stamp 1
family "Language Test Family"
SRC
orvtool ref build "$work/ref.src" "$prog/reflist.ref" || { echo "FAIL: cannot build the reference file"; exit 1; }
# Nothing guarded; the hot keys numeric pad 1 and 2 with the Windows key;
# started minimized into the notification area.
prefs() {
  printf '[Paths]\r\nlangfile=C:\\ks\\Lang\\%s.ini\r\nUseSkin=C:\\ks\\Skins\\Tidewater\\Tidewater.ini\r\n' "$1"
  printf '[Custom]\r\nKSHKeyRestore=97\r\nKSHKeyMinimize=98\r\nKSHKeyModifiers=7\r\n'
  printf '[StartupPrefs]\r\nDoMinimizeKS=1\r\n'
}
prefs German > "$prog/prefs.ini"
# Control ids of the monitor window's content (monitor/win32/monitorwindow.h).
title=10; processes=13; counter=14; active=16; automatic=17; events=18; filter=19
caption() { wintool text TKSMon "$1" | tr -d '\r'; }
expect() {  # expect ID TEXT WHAT
  local got
  got=$(caption "$1")
  [ "$got" = "$2" ] || fail "$3: \"$got\", not \"$2\""
}
command_text='@_bringtofront^_relay(128)^_forcereinit'
mod_win=8; mod_control=2; numpad1=97; numpad2=98

wintool hotkey-taken $numpad1 $mod_win && fail "the hot key is taken before the monitor runs"
"${runner[@]}" "$prog/Kestrin.exe" &
monitor=$!
wintool wait-window TKSMon 30 || fail "the monitor window did not appear"
sleep 2

# 1. German at start.
expect $active "Aktiv" "the Active check box"
expect $automatic "Automatisch" "the Automatic check box"
expect $events "Ereignisse" "the Events button"
expect $filter "Filter" "the Filter button"
expect $title "Kestrin Ereignisprotokoll" "the page header"
expect $processes "? Laufende Prozesse" "the process counter"
expect $counter "0 Ereignisse protokolliert" "the event counter"
# A scanner event counts; the filter page has its own header.
run "$prog/Orvane.exe" send TKSMon 67 '@line a^line b^line c^line d^line e^Scan started^detail' \
  || fail "the scanner event was not answered"
expect $counter "1 Ereignisse protokolliert" "the event counter after an event"
wintool click TKSMon $filter || fail "cannot press the Filter button"
expect $title "Kestrin Prozessfilter" "the filter page header"

# 2. The hot keys: held with the Windows key, not with Ctrl.
wintool hotkey-taken $numpad1 $mod_win || fail "the restore hot key is not held with the Windows key"
wintool hotkey-taken $numpad2 $mod_win || fail "the minimize hot key is not held with the Windows key"
wintool hotkey-taken $numpad1 $mod_control && fail "the restore hot key was held with Ctrl"
wintool visible TKSMon && fail "the monitor window was shown at start, though minimized start is on"
wintool hotkey TKSMon _ORV1 || fail "cannot send the restore hot key"
sleep 1
wintool visible TKSMon || fail "the restore hot key did not show the window"
wintool hotkey TKSMon _ORV2 || fail "cannot send the minimize hot key"
sleep 1
wintool visible TKSMon && fail "the minimize hot key did not hide the window"
wintool hotkey TKSMon _ORV1
sleep 1
wintool visible TKSMon || fail "the restore hot key did not bring the window back"

# 3. English after the reload command; the counters keep their numbers.
prefs English > "$prog/prefs.ini"
run "$prog/Orvane.exe" send TKSMon 4099 "$command_text" || fail "reload not answered"
sleep 1
expect $active "Active" "the Active check box after the reload"
expect $automatic "Automatic" "the Automatic check box after the reload"
expect $events "Events" "the Events button after the reload"
expect $title "Kestrin Process Filter" "the filter page header after the reload"
expect $processes "? Running Processes" "the process counter after the reload"
expect $counter "1 Events logged" "the event counter after the reload"
wintool click TKSMon $events || fail "cannot press the Events button"
expect $title "Kestrin Event Log" "the event page header after the reload"
# A language file that is gone leaves the English texts.
prefs Missing > "$prog/prefs.ini"
run "$prog/Orvane.exe" send TKSMon 4099 "$command_text" || fail "second reload not answered"
sleep 1
expect $active "Active" "the Active check box without a language file"

# 4. Closing gives the hot keys back.
wintool close-window TKSMon || fail "cannot close the monitor"
for _ in $(seq 1 100); do kill -0 "$monitor" 2>/dev/null || break; sleep 0.2; done
if kill -0 "$monitor" 2>/dev/null; then fail "the monitor did not end"; else monitor=""; fi
wintool hotkey-taken $numpad1 $mod_win && fail "the restore hot key is still held after the end"
finish kestrin_lang_e2e
