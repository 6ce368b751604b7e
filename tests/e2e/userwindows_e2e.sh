#!/usr/bin/env bash
# The windows a user opens in the real scanner under Wine, in a prefix of its
# own. "Select" on the scan-mode page opens the drive and folder selection
# window (class "TSELFORM") on the selected-path list; "Proceed" keeps the
# ticked folders, and the close saves them. A run the explorer verb started
# ("+SD") shows its result page and then opens what the user asks for: an
# object's details by a double click (its file's size and date, and its
# vendor's description and link from "description.ini"), the log window and
# the preferences.
#   userwindows_e2e.sh SOURCE_DIR BUILD_DIR RUNNER...
set -u
src=$1; build=$2; shift 2
runner=("$@")
work=$(mktemp -d)
source "$src/tests/e2e/common.sh"
scanner_prefix || exit 1
tool() { run "$build/tests/e2e/orv_wintool.exe" "$@"; }

prog="$c/e2e/prog"
mkdir -p "$prog" "$c/e2e/scan"
cp "$build/apps/Orvane.exe" "$build/helper/orvhelper.dll" "$prog/"
printf 'MZ gravtool' > "$c/e2e/scan/gravtool.exe"
cat > "$work/e2e.src" <<'SRC'
reference "E2E-WINDOWS-1"
stamp 20261214
family "Gravelnet Toolbar"
object type=3 category=0 vendor="Gravelnet Toolbar" match="gravtool.exe" comment="Gravelnet updater"
SRC
orvtool ref build "$(win "$work/e2e.src")" 'C:\e2e\prog\reflist.ref' >/dev/null ||
  { echo "FAIL: cannot build the reference file"; exit 1; }
cat > "$prog/description.ini" <<'INI'
[Gravelnet Toolbar]
content=Adds a toolbar.<BR>Reports the pages you visit.
infourl=HTTP://WWW.Example.org/Gravelnet
[Murkwell Spy]
content=Not this one.
INI
sed -i 's/$/\r/' "$prog/description.ini"
# The selected-path list holds the scan folder and a folder that is gone.
cat > "$prog/prefs.ini" <<'INI'
[Paths]
logfilepath=C:\e2e\prog
SingleScanPaths=C:\e2e\scan,Q:\gone
INI
sed -i 's/$/\r/' "$prog/prefs.ini"

# wait_closed: the scanner started last has ended, or a failure.
wait_closed() {
  for _ in $(seq 1 150); do kill -0 $scanner_pid 2>/dev/null || break; sleep 0.2; done
  if kill -0 $scanner_pid 2>/dev/null; then fail "the scanner did not close"; else scanner_pid=""; fi
}
# wait_text ID TEXT: control ID of the main window shows TEXT within a minute.
wait_text() {
  for _ in $(seq 1 300); do
    [ "$(tool text TORVCORE "$1" 2>/dev/null | tr -d '\r')" = "$2" ] && return 0
    sleep 0.2
  done
  return 1
}
# open_window TITLE: the window titled TITLE shows and is closed again.
open_window() {
  if tool wait-title "$1" 30; then
    tool close-title "$1" || fail "cannot close \"$1\""
  else
    fail "no window \"$1\""
  fi
}

# --- "Select" on the scan-mode page ------------------------------------------
"${runner[@]}" 'C:\e2e\prog\Orvane.exe' &
scanner_pid=$!
wait_text 207 "Orvane 6 Status" || fail "the status page did not show"
tool click TORVCORE 101 60 || fail "cannot press \"Scan now\""
wait_text 207 "Preparing system scan" || fail "the scan-mode page did not show"
# The window is modal: "Select" is posted, "Proceed" pressed in it.
tool post TORVCORE 403 || fail "cannot press \"Select\""
tool press TSELFORM 1 30 || fail "no folder selection window, or \"Proceed\" did not close it"
tool close-window TORVCORE || fail "no scanner window to close"
wait_closed
paths=$(tr -d '\r' < "$prog/prefs.ini" | awk -F= '$1 == "SingleScanPaths" {print $2}')
[ "$paths" = 'C:\e2e\scan' ] || fail "the selected paths are \"$paths\", expected the ticked C:\\e2e\\scan"

# --- A run of the explorer verb ----------------------------------------------
"${runner[@]}" 'C:\e2e\prog\Orvane.exe' 'C:\e2e\scan' +SD &
scanner_pid=$!
if wait_text 207 "Scanning results"; then
  tool dblclick TORVCORE 603 || fail "no result list"
  if tool wait-title "Object Details" 30; then
    # The rows' values (ui/win32/smallwindows.h): size 43, last activity 45,
    # the description 12 and its link 14.
    detail() { tool text Tdetform "$1" | tr -d '\r'; }
    [ "$(detail 43)" = "11 Bytes" ] || fail "the size row shows \"$(detail 43)\""
    [[ "$(detail 45)" =~ [0-9] ]] || fail "the last activity row shows \"$(detail 45)\", no file date"
    [ "$(detail 12)" = "$(printf 'Adds a toolbar.\nReports the pages you visit.')" ] ||
      fail "the description shows \"$(detail 12)\""
    [ "$(detail 14)" = "http://www.example.org/gravelnet" ] || fail "the link shows \"$(detail 14)\""
    tool close-title "Object Details" || fail "cannot close the details"
  else
    fail "no window \"Object Details\""
  fi
  tool post TORVCORE 202 || fail "cannot press \"Show logfile\""
  open_window "Orvane 6 Log"
  if tool open-prefs 60; then
    tool close-window Tprefform
  else
    fail "the preferences did not open"
  fi
else
  fail "the verb's scan showed no result page"
fi
tool close-window TORVCORE || fail "no scanner window to close"
wait_closed
finish userwindows_e2e
