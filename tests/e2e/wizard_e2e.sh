#!/usr/bin/env bash
# The scanner's wizard as a user meets it, under Wine: Orvane.exe started
# without switches in a planted prefix of its own, its splash and start-up,
# then a driver presses Start, picks "Use custom scanning options", presses
# Next, waits for the end of the scan and reads the summary on the scanning
# page; the figures must count the planted key, files and folder, and the
# log saved by the same scan must agree. Closing the window ends the program.
#   wizard_e2e.sh SOURCE_DIR BUILD_DIR RUNNER...
set -u
src=$1; build=$2; shift 2
runner=("$@")
work=$(mktemp -d)
source "$src/tests/e2e/common.sh"
scanner_prefix || exit 1

# --- The planted machine --------------------------------------------------
e2e="$c/e2e"
mkdir -p "$e2e/prog" "$e2e/logs" "$e2e/scan/Tools/Gravelnet"
cp "$build/apps/Orvane.exe" "$build/helper/orvhelper.dll" "$e2e/prog/"
printf 'MZ gravtool' > "$e2e/scan/gravtool.exe"
printf 'harmless' > "$e2e/scan/notes.dat"
printf 'MZ gravhook' > "$e2e/scan/Tools/GravHook.DLL"
printf 'readme' > "$e2e/scan/Tools/Gravelnet/readme.dat"
cat > "$e2e/e2e.src" <<'SRC'
reference "E2E-WIZARD-1"
stamp 20261214
family "Gravelnet Toolbar"
family "Murkwell Spy"
object type=0 category=1 vendor="Murkwell Spy" root=2 location="Software\\Murkwell" comment="Murkwell settings"
object type=3 category=0 vendor="Gravelnet Toolbar" match="gravtool.exe" comment="Gravelnet updater"
object type=3 category=0 vendor="Gravelnet Toolbar" match="gravhook.dll" comment="Gravelnet hook"
object type=4 category=0 vendor="Gravelnet Toolbar" location="Gravelnet" comment="Gravelnet folder"
SRC
orvtool ref build "$e2e/e2e.src" "$e2e/prog/reflist.ref" || { echo "FAIL: cannot build the reference file"; exit 1; }
printf 'REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\Software\\Murkwell]\n"Installed"="1"\n' > "$work/plant.reg"
orvtool reg import "$work/plant.reg" || fail "cannot plant the registry key"

# Custom options: the registry and the scan path, nothing else; the log is
# saved by itself; the splash fades in.
cat > "$e2e/prog/prefs.ini" <<'INI'
[UserPrefChain]
c4=0
c5=1
c6=0
c8=0
c9=0
c11=1
c31=0
c33=0
[UserPrefChainEx]
c29=1
[Paths]
ScanPaths=C:\e2e\scan
logfilepath=C:\e2e\logs
INI
sed -i 's/$/\r/' "$e2e/prog/prefs.ini"

# --- The run ---------------------------------------------------------------
"${runner[@]}" 'C:\e2e\prog\Orvane.exe' &
scanner_pid=$!
page=$(timeout 180 "${runner[@]}" "$build/tests/e2e/orv_wintool.exe" wizard 1 120 | tr -d '\r')
[ -n "$page" ] || fail "the driver read no scanning page"
printf '%s\n' "$page"
figure() { printf '%s\n' "$page" | awk -F'\t' -v l="$1" '$1 == l {print $2; exit}'; }
expect_figure() {  # expect_figure LABEL VALUE
  [ "$(figure "$1")" = "$2" ] || fail "\"$1\" shows \"$(figure "$1")\", expected \"$2\""
}
expect_figure header "Scan complete"
expect_figure "Running processes" "?"
expect_figure "Objects recognized" 4
expect_figure "Objects ignored" 0
expect_figure "New objects" 4
expect_figure "Processes identified" 0
expect_figure "Registry keys identified" 1
expect_figure "Registry values identified" 0
expect_figure "Files identified" 2
expect_figure "Folders identified" 1
scanned=$(figure scanned | grep -o '[0-9][0-9]*' | head -1)
[ "${scanned:-0}" -gt 0 ] || fail "no objects scanned: \"$(figure scanned)\""

# The log the scan saved counts the same finds.
log=$(first_log "$e2e/logs")
if [ -z "$log" ]; then
  fail "the wizard's scan saved no log"
else
  has_block "$log" "Objects identified : 4" "Objects ignored : 0" "New objects : 4" ||
    fail "the log's summary differs: $(grep -a 'Objects identified' "$log" | tr -d '\r')"
fi

# Closing the window ends the program, which saves its statistics.
run "$build/tests/e2e/orv_wintool.exe" close-window TORVCORE || fail "no scanner window to close"
for _ in $(seq 1 100); do kill -0 $scanner_pid 2>/dev/null || break; sleep 0.2; done
if kill -0 $scanner_pid 2>/dev/null; then fail "the scanner did not close"; else scanner_pid=""; fi
grep -aq '^scanstotal=1' "$e2e/prog/prefs.ini" || fail "the scan was not counted in the settings"

finish "Wizard end to end"
