#!/usr/bin/env bash
# The monitor's figures under Wine: the time from RegSetValueEx on a guarded
# key to the value being undone (automatic blocking, guard mode 1), the
# monitor's processor time while idle for 60 s with its guards on (share of
# one core), and the time from a recognised program's start to its end.
#   kestrin_win.sh SOURCE_DIR BUILD_DIR(win64) [IDLE_SECONDS]
set -u
src=$1; build=$2; idle=${3:-60}
runner=("${WINELOADER:-wine64}")
work=$(mktemp -d)
monitor=""
trap '[ -n "$monitor" ] && kill $monitor 2>/dev/null; rm -rf "$work"' EXIT
source "$src/tests/e2e/common.sh"
private_prefix || exit 1
wintool() { run "$build/tests/e2e/orv_wintool.exe" "$@"; }
prog="$work/Kestrin"
mkdir -p "$prog"
cp "$build/apps/Kestrin.exe" "$prog/"
cp "$build/tests/orv_sleeper.exe" "$work/Harmful.exe"
read -r size short long _ < <(orvtool fingerprint "$work/Harmful.exe")
printf 'reference "BENCH"\nstamp 1\nfamily "F"\nobject type=3 category=1 vendor="F" value="%s" match="%s" expected="%s" flag=1 comment="c"\n' \
  "$short" "$long" "$size" > "$work/ref.src"
orvtool ref build "$work/ref.src" "$prog/reflist.ref" >/dev/null || exit 1
# Every guard on; KESTRIN_PREFS replaces these settings (to see what one guard costs).
printf "${KESTRIN_PREFS:-[UserPrefChain]\r\nc26=1\r\nc27=1\r\nc28=1\r\nc29=1\r\n[UserPrefChainEx]\r\nc21=1\r\nc22=1\r\nc23=1\r\n[Custom]\r\nKSmode=1\r\nBLockIEcookies=1\r\n}[StartupPrefs]\r\nDoAutoBlockKS=1\r\n" \
  > "$prog/prefs.ini"
printf 'bad.example.test\r\n' > "$prog/sites.txt"
"${runner[@]}" "$prog/Kestrin.exe" &
monitor=$!
wintool wait-window TKSMon 30 || { echo "no monitor window"; exit 1; }
sleep 3
echo "undo time (ms), 50 changes:"
wintool undo-time BenchValue 50 | tr -d '\r' | sort -n | awk '{a[NR]=$1} END {print "  min " a[1] ", median " a[int((NR+1)/2)] ", max " a[NR]}'
# The monitor's processor time as Linux counts it for the process Wine runs
# it in (user and system time of all its threads, in clock ticks).
ticks() { awk '{print $14 + $15}' "/proc/$monitor/stat"; }
hz=$(getconf CLK_TCK)
before=$(ticks)
sleep "$idle"
after=$(ticks)
awk -v b="$before" -v a="$after" -v s="$idle" -v hz="$hz" 'BEGIN {ms = (a - b) * 1000 / hz; printf "idle processor time: %.0f ms in %d s = %.3f%% of one core\n", ms, s, 100 * ms / (s * 1000)}'
start=$(date +%s%N)
timeout 120 "${runner[@]}" "$build/tests/e2e/orv_wintool.exe" run "$(win "$work/Harmful.exe")"
status=$?
end=$(date +%s%N)
echo "recognised program: exit code $status, start to end $(( (end - start) / 1000000 )) ms (including Wine's process start)"
wintool close-window TKSMon
for _ in $(seq 1 50); do kill -0 $monitor 2>/dev/null || break; sleep 0.2; done
monitor=""
end_private_prefix
