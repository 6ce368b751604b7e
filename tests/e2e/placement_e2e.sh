#!/usr/bin/env bash
# The main window's place under Wine. With "Remember window positions" on,
# the stored place and size are restored at start (kept on the screen when
# stored off it) and the place at closing is stored, the normal place of a
# minimized window; with it off the window starts centred and closing
# leaves the stored keys as they were. With "Snap windows to desktop border"
# on, a move to within 3 pixels of the work area's edges ends on them; off,
# it does not. A path scan forwarded by a second start restores the
# minimized window and brings it to the front.
#   placement_e2e.sh SOURCE_DIR BUILD_DIR RUNNER...
set -u
src=$1; build=$2; shift 2
runner=("$@")
work=$(mktemp -d)
source "$src/tests/e2e/common.sh"
scanner_prefix || exit 1
tool() { run "$build/tests/e2e/orv_wintool.exe" "$@"; }

prog="$c/e2e/prog"
mkdir -p "$prog" "$c/e2e/scanme"
cp "$build/apps/Orvane.exe" "$build/helper/orvhelper.dll" "$prog/"
echo "nothing to find" > "$c/e2e/scanme/readme.txt"
orvtool ref build "$(win "$src/data/signatures.src")" 'C:\e2e\prog\reflist.ref' >/dev/null ||
  { echo "FAIL: cannot build the reference file"; exit 1; }
read -r screen_w screen_h work_l work_t work_r work_b < <(tool screen | tr -d '\r')
[ -n "${work_b:-}" ] || { echo "FAIL: no screen size"; exit 1; }

prefs() {  # prefs REMEMBER SNAP X Y W H
  printf '[UserPrefChainEx]\r\nc30=%s\r\nc31=%s\r\n' "$1" "$2"
  printf '[WindowMetrics]\r\nmainx=%s\r\nmainy=%s\r\nmainw=%s\r\nmainh=%s\r\n' "$3" "$4" "$5" "$6"
  printf '[Paths]\r\nlogfilepath=C:\\e2e\\prog\r\n'
}
ini() { tr -d '\r' < "$prog/prefs.ini"; }
metrics() { ini | awk '/^\[/ {in_s = ($0 == "[WindowMetrics]")} in_s && /^main[xywh]=/' | tr '\n' ' '; }
start() {
  "${runner[@]}" 'C:\e2e\prog\Orvane.exe' &
  scanner_pid=$!
  tool wait-window TORVCORE 30 || fail "no main window"
  for _ in $(seq 1 100); do tool visible TORVCORE && break; sleep 0.2; done
  tool visible TORVCORE || fail "the main window was not shown"
}
stop() {
  tool close-window TORVCORE || fail "no scanner window to close"
  for _ in $(seq 1 100); do kill -0 "$scanner_pid" 2>/dev/null || break; sleep 0.2; done
  if kill -0 "$scanner_pid" 2>/dev/null; then fail "the scanner did not close"; else scanner_pid=""; fi
}
expect_rect() {  # expect_rect "X Y W H" WHAT
  local got
  got=$(tool rect TORVCORE | tr -d '\r')
  [ "$got" = "$1" ] || fail "$2: the window is at \"$got\", not \"$1\""
}
place() { tool place TORVCORE "$@" || fail "cannot move the window to $*"; }

# 1. Remembered: the stored place at start, the place of the moment stored
#    by "Proceed" in the preferences and at closing.
prefs 1 0 40 30 760 480 > "$prog/prefs.ini"
start
expect_rect "40 30 760 480" "remembered place"
place 100 120 720 450
expect_rect "100 120 720 450" "moved without snapping"
place "$((work_l + 2))" 60 720 450
expect_rect "$((work_l + 2)) 60 720 450" "2 pixels from the edge, snapping off"
place 100 120 720 450
# "Proceed" in the preferences saves the place the window has now.
tool open-prefs 120 || fail "the preferences window did not open"
tool click Tprefform 123 || fail "cannot press Proceed"
sleep 1
[ "$(metrics)" = "mainx=100 mainy=120 mainw=720 mainh=450 " ] || fail "stored by Proceed: $(metrics)"
place 130 140 740 460
stop
[ "$(metrics)" = "mainx=130 mainy=140 mainw=740 mainh=460 " ] || fail "stored at closing: $(metrics)"

# 2. A stored place off the screen is brought back onto it; snapping on
#    draws moves near the work area's edges onto them; a window minimized
#    at closing stores its normal place.
prefs 1 1 5000 -300 760 480 > "$prog/prefs.ini"
start
expect_rect "$((screen_w - 760)) 0 760 480" "a stored place off the screen"
place "$((work_l + 2))" 100 720 450
expect_rect "$work_l 100 720 450" "2 pixels right of the left edge"
place "$((work_r - 720 - 3))" "$((work_t - 5))" 720 450
expect_rect "$((work_r - 720)) $work_t 720 450" "3 pixels from the right edge, above the top"
place "$((work_l + 4))" "$((work_b - 450 - 4))" 720 450
expect_rect "$((work_l + 4)) $((work_b - 450 - 4)) 720 450" "4 pixels away stays"
tool minimise TORVCORE || fail "cannot minimise the window"
sleep 1
stop
[ "$(metrics)" = "mainx=$((work_l + 4)) mainy=$((work_b - 450 - 4)) mainw=720 mainh=450 " ] ||
  fail "a minimized window stored \"$(metrics)\""

# 3. Not remembered: centred at start; a forwarded path scan restores the
#    minimized window and brings it to the front; closing writes no
#    WindowMetrics keys and leaves the old ones.
prefs 0 0 40 30 760 480 > "$prog/prefs.ini"
start
read -r _ _ min_w min_h < <(tool rect TORVCORE | tr -d '\r')
expect_rect "$((screen_w / 2 - min_w / 2)) $((screen_h / 2 - min_h / 2)) $min_w $min_h" "centred"
tool minimise TORVCORE || fail "cannot minimise the window"
sleep 1
tool visible TORVCORE && fail "the window did not minimise"
timeout 120 "${runner[@]}" 'C:\e2e\prog\Orvane.exe' 'C:\e2e\scanme' +SD || fail "the forwarding instance failed"
for _ in $(seq 1 50); do tool visible TORVCORE && break; sleep 0.2; done
tool visible TORVCORE || fail "the forwarded scan left the window minimized"
tool foreground TORVCORE || fail "the forwarded scan did not bring the window to the front"
place 200 150 720 450
stop
[ "$(metrics)" = "mainx=40 mainy=30 mainw=760 mainh=480 " ] || fail "closing without remembering changed \"$(metrics)\""

finish "Main window placement end to end"
