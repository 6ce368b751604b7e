#!/usr/bin/env bash
# The scanner as a user runs it, under Wine: an unattended scan that finds a
# planted registry value, and a second start that hands its path scan to the
# running scanner.   orvane_e2e.sh SOURCE_DIR BUILD_DIR RUNNER...
set -u
src=$1; build=$2; shift 2
runner=("$@")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
win() { printf 'Z:%s' "${1//\//\\}"; }   # the Windows name of a native path
run() { "${runner[@]}" "$@"; }

prog="$work/Orvane"
mkdir -p "$prog" "$work/logs" "$work/scanme"
cp "$build/apps/Orvane.exe" "$build/helper/orvhelper.dll" "$prog/"
run "$build/tools/orvtool.exe" ref build "$src/data/signatures.src" "$prog/reflist.ref" ||
  { echo "FAIL: cannot build the reference file"; exit 1; }

# 1. +s with +p: is an unattended custom scan (mode 5): the planted start page
#    is found, the log goes to the +l: folder, the program ends by itself.
printf 'REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\Microsoft\\Internet Explorer\\Main]\r\n"Start Page"="http://search.quillbar.test/"\r\n' > "$work/plant.reg"
run "$build/tools/orvtool.exe" reg import "$work/plant.reg" || fail "cannot plant the registry value"
timeout 120 "${runner[@]}" "$prog/Orvane.exe" +s "+p:$(win "$work/none.ini")" "+l:$(win "$work/logs")"
status=$?
[ $status -eq 0 ] || fail "the unattended run ended with $status"
log=$(ls "$work"/logs/Orvane-log*.txt 2>/dev/null | head -1)
if [ -z "$log" ]; then
  fail "no scan log was saved"
else
  grep -q ' Possible Browser Hijack attempt Object recognized!' "$log" || fail "the planted value is not in the log"
  grep -q $'^Objects identified : 1\r$' "$log" || fail "the summary does not count the find"
fi
[ -f "$prog/prefs.ini" ] || fail "the defaults were not created"

# 2. A running scanner takes the path scan of a second start with +SD; a
#    second start without it changes nothing.
sed -i 's/^c11=0/c11=1/' "$prog/prefs.ini"   # "Automatically save log-file"
"${runner[@]}" "$prog/Orvane.exe" &
first=$!
run "$build/tests/e2e/orv_wintool.exe" wait-window TORVCORE 30 || fail "the first scanner shows no main window"
timeout 60 "${runner[@]}" "$prog/Orvane.exe" "$(win "$work/scanme")" +a
sleep 1
[ -z "$(ls "$prog"/Logs/ 2>/dev/null)" ] || fail "a second start without +SD started a scan"
timeout 60 "${runner[@]}" "$prog/Orvane.exe" "$(win "$work/scanme")" +SD || fail "the forwarding instance failed"
forwarded=$(ls "$prog"/Logs/Orvane-log*.txt 2>/dev/null | head -1)
[ -n "$forwarded" ] || fail "the running scanner did not scan the forwarded path"
run "$build/tests/e2e/orv_wintool.exe" close-window TORVCORE || fail "no scanner window to close"
for _ in $(seq 1 100); do kill -0 $first 2>/dev/null || break; sleep 0.2; done
if kill -0 $first 2>/dev/null; then fail "the first scanner did not close"; kill $first; fi

if [ "$failures" -ne 0 ]; then echo "$failures failure(s)"; exit 1; fi
echo "Orvane end to end: all checks passed"
