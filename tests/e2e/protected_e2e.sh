#!/usr/bin/env bash
# What a user of the demonstration meets, under Wine, in a prefix of its own:
# the x86_64 setup program installed silently, the sample machine
# (data/sample-machine.reg) imported and the dialer's folder planted; the
# installed scanner's wizard runs the smart scan, Next shows the results,
# Remove and OK remove them. Every sample object must be gone and archived,
# and the system's drivers\etc folder with its files, the Windows folder and
# the Run key must still be there. Then an automatic clean of the system's
# drivers folder with a reference that names "etc", "hosts", "services" and
# one planted file: only the planted file goes, the rest is logged as kept.
#   protected_e2e.sh SOURCE_DIR BUILD_DIR RUNNER...
set -u
src=$1; build=$2; shift 2
runner=("$@")
work=$(mktemp -d)
source "$src/tests/e2e/common.sh"
scanner_prefix || exit 1
tool() { timeout 300 "${runner[@]}" "$build/tests/e2e/orv_wintool.exe" "$@"; }
main_button=201 smart=3

orvtool ref build "$(win "$src/data/signatures.src")" "$(win "$work/reflist.ref")" >/dev/null ||
  { echo "FAIL: cannot build the reference file"; exit 1; }
bash "$src/packaging/package.sh" "$src" "$build" x86_64 "$work/reflist.ref" "$work/pkg" >/dev/null ||
  { echo "FAIL: cannot make the setup program"; exit 1; }
timeout 120 "${runner[@]}" "$(win "$work/pkg/Orvane-setup-x86_64.exe")" /S
"$wineserver" -w 2>/dev/null
dir="$c/Program Files/Orvane"
[ -f "$dir/Orvane.exe" ] || { echo "FAIL: the setup installed nothing"; exit 1; }

etc="$c/windows/system32/drivers/etc"
system_files=(hosts services networks protocol)
for f in "${system_files[@]}"; do [ -f "$etc/$f" ] || fail "the prefix has no drivers\\etc\\$f to begin with"; done
orvtool reg import "$(win "$src/data/sample-machine.reg")" || fail "cannot import the sample machine"
dialer="$c/Program Files/Drovecast Dialer"
mkdir -p "$dialer" && printf 'MZ dialer' > "$dialer/drove.exe"

reg_has() {  # reg_has KEY [VALUE]: the key, or its value, exists
  if [ $# -gt 1 ]; then run reg query "$1" /v "$2" >/dev/null 2>&1; else run reg query "$1" >/dev/null 2>&1; fi
}
run_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Run'

# --- 1. The demonstration, through the wizard ----------------------------
"${runner[@]}" 'C:\Program Files\Orvane\Orvane.exe' &
scanner_pid=$!
tool wizard $smart 240 > "$work/page.txt" || fail "the smart scan did not run: $(cat "$work/page.txt")"
tool click TORVCORE $main_button 60 || fail "cannot press Next after the scan"
# The results are all ticked by default: Remove, and OK to the safe mode's question.
# Remove asks first: the press is posted, so that the driver can answer.
tool post TORVCORE $main_button || fail "cannot press Remove"
tool press TOrvWindow 1 60 || fail "cannot answer the removal question"
for _ in $(seq 1 150); do
  ls "$dir/Quarantine/"*.bckp >/dev/null 2>&1 && ! reg_has 'HKLM\Software\Quillbar' && break
  sleep 0.2
done
reg_has 'HKLM\Software\Quillbar' && fail "the Quillbar key is still there"
reg_has "$run_key" DroveDial && fail "the dialer's Run value is still there"
[ -e "$dialer" ] && fail "the dialer's folder is still there"
start=$(run reg query 'HKCU\Software\Microsoft\Internet Explorer\Main' /v 'Start Page' 2>/dev/null | tr -d '\r')
printf '%s' "$start" | grep -q 'quillbar' && fail "the start page still points to the hijacker"
archives=$(ls "$dir/Quarantine/"*.bckp 2>/dev/null | wc -l)
[ "$archives" -ge 1 ] || fail "no quarantine archive after the removal"
for f in "${system_files[@]}"; do [ -f "$etc/$f" ] || fail "drivers\\etc\\$f was deleted"; done
[ -d "$c/windows/system32" ] || fail "the Windows folder was deleted"
reg_has "$run_key" || fail "the Run key was deleted"
reg_has "$run_key" Clock || fail "a clean Run value was deleted"
run "$build/tests/e2e/orv_wintool.exe" close-window TORVCORE >/dev/null 2>&1
for _ in $(seq 1 100); do kill -0 $scanner_pid 2>/dev/null || break; sleep 0.2; done
kill -0 $scanner_pid 2>/dev/null || scanner_pid=""

# --- 2. An automatic clean of the drivers folder --------------------------
prog="$c/clean"
mkdir -p "$prog" "$prog/logs"
cp "$dir/Orvane.exe" "$dir/orvhelper.dll" "$prog/"
cat > "$work/hostile.src" <<'SRC'
reference "E2E-HOSTILE-1"
stamp 20261214
family "Hostile Sample"
object type=4 category=0 vendor="Hostile Sample" location="etc" comment="names the system's folder"
object type=3 category=0 vendor="Hostile Sample" match="hosts" comment="names the hosts file"
object type=3 category=0 vendor="Hostile Sample" match="services" comment="names the services file"
object type=3 category=0 vendor="Hostile Sample" match="planted.sys" comment="the one planted file"
SRC
orvtool ref build "$(win "$work/hostile.src")" "$(win "$prog/reflist.ref")" >/dev/null || fail "cannot build the hostile reference"
printf 'MZ planted' > "$c/windows/system32/drivers/planted.sys"
timeout 300 "${runner[@]}" 'C:\clean\Orvane.exe' 'C:\windows\system32\drivers' +a '+l:C:\clean\logs'
"$wineserver" -w 2>/dev/null
[ -e "$c/windows/system32/drivers/planted.sys" ] && fail "the planted file was not removed"
for f in "${system_files[@]}"; do [ -f "$etc/$f" ] || fail "the automatic clean deleted drivers\\etc\\$f"; done
log=$(first_log "$prog/logs")
if [ -z "$log" ]; then
  fail "the automatic clean saved no log"
else
  for f in 'etc\hosts' 'etc\services'; do
    grep -aiqF -- "drivers\\$f - kept: protected location" "$log" || fail "the log does not name drivers\\$f as kept"
  done
fi

finish "Protected locations end to end"
