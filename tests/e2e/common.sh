# What the end-to-end scripts share. Sourced once `build`, `runner` and
# `work` are set (and WINEPREFIX, for a script with a prefix of its own).

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
# The end: the count of failures, or the all-clear for `$1`.
finish() {
  if [ "$failures" -ne 0 ]; then echo "$failures failure(s)"; exit 1; fi
  echo "$1: all checks passed"
}
win() { printf 'Z:%s' "${1//\//\\}"; }   # the Windows name of a native path
run() { "${runner[@]}" "$@"; }
orvtool() { run "$build/tools/orvtool.exe" "$@"; }
first_log() { ls "$1"/Orvane-log*.txt 2>/dev/null | head -1; }
# in_log LOG TEXT: a line of the log holds TEXT.
in_log() { grep -aqF -- "$2" "$1"; }
# has_block LOG LINE... : the lines follow one another somewhere in the log
# (CR LF or LF lines).
has_block() {
  local log=$1; shift
  python3 - "$log" "$@" <<'PY'
import os, sys
text = open(sys.argv[1], 'rb').read().decode('latin-1').replace('\r\n', '\n')
lines = text.split('\n')
want = [os.fsencode(a).decode('latin-1') for a in sys.argv[2:]]
sys.exit(0 if any(lines[i:i + len(want)] == want for i in range(len(lines))) else 1)
PY
}
# count_line LOG LINE : how many lines of the log equal LINE.
count_line() {
  python3 - "$1" "$2" <<'PY'
import os, sys
text = open(sys.argv[1], 'rb').read().decode('latin-1').replace('\r\n', '\n')
print(text.split('\n').count(os.fsencode(sys.argv[2]).decode('latin-1')))
PY
}

# The programs are for XP: the prefix reports XP x64 (what the 64-bit loader
# offers of XP) before anything runs, so every branch that looks at the
# Windows version runs as it does there. build.sh's test prefix is made so;
# a prefix of the caller's own is set here.
xp_prefix() {
  run reg add 'HKCU\Software\Wine' /v Version /d winxp64 /f >/dev/null 2>&1
  run cmd /c ver 2>/dev/null | grep -q 'Windows 5\.2\.3790' && return 0
  echo "FAIL: the Wine prefix does not report Windows XP: $(run cmd /c ver 2>&1 | tr -d '\r')"
  return 1
}

# A Wine prefix of the script's own in `$work/prefix`, with the null graphics
# driver (windows and messages work headless), ended again when the script
# ends. The desktop that wineboot starts keeps the driver it was started
# with, so the prefix's processes are ended and waited for before anything
# else runs: a window program started too early meets a desktop without a
# driver and cannot make its window.
private_prefix() {
  export WINEPREFIX="$work/prefix" WINEDEBUG=-all
  local loader=${WINELOADER:-/usr/lib/wine/wine64}
  [ -x "$loader" ] || loader=$(command -v wine64)
  wineserver="$(dirname "$loader")/wineserver"
  [ -x "$wineserver" ] || wineserver=$(command -v wineserver)
  run wineboot -i >/dev/null 2>&1
  run reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f >/dev/null 2>&1
  "$wineserver" -k 2>/dev/null
  "$wineserver" -w 2>/dev/null
  [ -d "$WINEPREFIX/drive_c/windows/system32" ] || { echo "FAIL: no Wine prefix"; return 1; }
}
end_private_prefix() { [ -n "${wineserver:-}" ] && "$wineserver" -k 2>/dev/null; rm -rf "$work"; }
# The start of a script that drives the scanner's windows: a private XP
# prefix ($c its drive C:), ended on exit together with the scanner the
# script started (its process in $scanner_pid).
scanner_prefix() {
  scanner_pid=""
  trap '[ -n "$scanner_pid" ] && kill "$scanner_pid" 2>/dev/null; end_private_prefix' EXIT
  private_prefix && xp_prefix && c="$WINEPREFIX/drive_c"
}

# The start of a script that drives the monitor: a private XP prefix ($c its
# drive C:), ended on exit together with the monitor the script started (its
# process in $monitor).
monitor_prefix() {
  monitor=""
  trap '[ -n "$monitor" ] && kill "$monitor" 2>/dev/null; end_private_prefix' EXIT
  private_prefix && xp_prefix && c="$WINEPREFIX/drive_c"
}
# The window test driver.
wintool() { run "$build/tests/e2e/orv_wintool.exe" "$@"; }

# The prefix's hosts file: save_hosts keeps a copy (and makes the file
# writable), restore_hosts puts the copy back.
hosts="${WINEPREFIX:-$HOME/.wine}/drive_c/windows/system32/drivers/etc/hosts"
save_hosts() {
  [ -f "$hosts" ] || { fail "the prefix has no hosts file at $hosts"; return 1; }
  cp "$hosts" "$work/hosts.saved" && chmod u+w "$hosts"
}
restore_hosts() {
  [ -f "$work/hosts.saved" ] || return 0
  chmod u+w "$hosts" 2>/dev/null
  cp "$work/hosts.saved" "$hosts"
}
