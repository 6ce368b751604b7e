#!/usr/bin/env bash
# The scanner's language, chosen in the preferences window, in force at once
# under Wine: Orvane.exe started with its built-in English texts; the German
# language file chosen in the language list and confirmed with "Proceed".
# Without a restart the main window's pages (status, scan mode, scanning),
# its left column and hint line, and the preferences window show the German
# texts, and prefs.ini names the file. Choosing "(English Default)" brings
# the English texts back the same way.
#   mainlang_e2e.sh SOURCE_DIR BUILD_DIR RUNNER...
set -u
src=$1; build=$2; shift 2
runner=("$@")
work=$(mktemp -d)
source "$src/tests/e2e/common.sh"
scanner_prefix || exit 1
tool() { run "$build/tests/e2e/orv_wintool.exe" "$@"; }

prog="$c/e2e/prog"
mkdir -p "$prog/Lang"
cp "$build/apps/Orvane.exe" "$build/helper/orvhelper.dll" "$prog/"
cp "$src/data/lang/German.ini" "$prog/Lang/"
orvtool ref build "$(win "$src/data/signatures.src")" 'C:\e2e\prog\reflist.ref' >/dev/null ||
  { echo "FAIL: cannot build the reference file"; exit 1; }
# No language file named yet: the built-in English texts.
printf '[Paths]\r\nlogfilepath=C:\\e2e\\prog\r\n' > "$prog/prefs.ini"

# The captions looked at: window class, control id, English, German (the
# scanning page is made by the first scan; the window tests cover it). Control
# ids of the main window (ui/win32/mainwindow.h) and of the preferences
# window (ui/win32/preferences.h).
captions=(
  "TORVCORE 300 Initialization Status|Initialisierungsstatus"          # status page heading
  "TORVCORE 321 Objects removed total|Entfernte Objekte"               # status page statistics row
  "TORVCORE 307 Open ignore-list|Ignorierliste öffnen"                 # status page link
  "TORVCORE 400 Use custom scanning options|Eigene Prüfeinstellungen verwenden"  # scan-mode page
  "TORVCORE 101 Scan now|Prüfen"                                       # left column
  "TORVCORE 206 Ready.|Bereit."                                        # hint line
  "Tprefform 100 General|Allgemein"                                    # page button
  "Tprefform 120 General Options|Allgemeine Optionen"                  # page title
  "Tprefform 200 Startup & safety|Start & Sicherheit"                  # heading
  "Tprefform 300 Run at Windows start up|Beim Windows-Start ausführen" # check box
  "Tprefform 123 Proceed|Übernehmen"                                   # button
)
caption() { tool text "$1" "$2" | tr -d '\r' | iconv -f cp1252 -t utf-8; }
expect_language() {  # expect_language 1 (English) or 2 (German)
  local entry where id texts want got
  for entry in "${captions[@]}"; do
    read -r where id texts <<< "$entry"
    want=$(cut -d'|' -f"$1" <<< "$texts")
    got=$(caption "$where" "$id")
    [ "$got" = "$want" ] || fail "$where control $id shows \"$got\", not \"$want\" ($2)"
  done
}
choose_language() {  # choose_language INDEX: the item of the language list, then "Proceed"
  tool open-prefs 120 || fail "the preferences window did not open"
  tool select Tprefform 410 "$1" || fail "cannot choose language item $1"
  tool click Tprefform 123 || fail "cannot press Proceed"
  sleep 1
}
ini() { tr -d '\r' < "$prog/prefs.ini"; }

"${runner[@]}" 'C:\e2e\prog\Orvane.exe' &
scanner_pid=$!
tool open-prefs 120 || fail "the preferences window did not open"
# A page's controls are made when it is first shown: the scan-mode page once.
tool close-window Tprefform
tool click TORVCORE 101 || fail "cannot show the scan-mode page"
tool click TORVCORE 100 || fail "cannot show the status page again"
tool open-prefs 120 || fail "the preferences window did not open"
expect_language 1 "at start"
tool close-window Tprefform

# The language list holds "(English Default)" and "German".
choose_language 1
expect_language 2 "after choosing German"
ini | grep -qx 'langfile=C:\\e2e\\prog\\Lang\\German.ini' || fail "prefs.ini does not name German.ini: $(ini | grep langfile)"

choose_language 0
expect_language 1 "after choosing (English Default) again"

tool close-window TORVCORE || fail "no scanner window to close"
for _ in $(seq 1 100); do kill -0 "$scanner_pid" 2>/dev/null || break; sleep 0.2; done
if kill -0 "$scanner_pid" 2>/dev/null; then fail "the scanner did not close"; else scanner_pid=""; fi
finish "Main window language end to end"
