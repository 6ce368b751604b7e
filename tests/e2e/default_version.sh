#!/usr/bin/env bash
# The unit tests once more, in a fresh Wine prefix left at Wine's default
# Windows version (newer than XP), while every other Wine test runs on XP.
#   default_version.sh SOURCE_DIR UNIT_TESTS RUNNER...
set -u
src=$1; tests=$2; shift 2
runner=("$@")
work=$(mktemp -d)
export WINEPREFIX="$work/prefix" WINEDEBUG=-all
loader=${WINELOADER:-/usr/lib/wine/wine64}
[ -x "$loader" ] || loader=$(command -v wine64)
wineserver="$(dirname "$loader")/wineserver"
[ -x "$wineserver" ] || wineserver=$(command -v wineserver)
trap '"$wineserver" -k 2>/dev/null; rm -rf "$work"' EXIT
source "$src/tests/e2e/common.sh"

run wineboot -i >/dev/null 2>&1
run reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f >/dev/null 2>&1
# The desktop wineboot started keeps its driver: end the prefix's processes.
"$wineserver" -k 2>/dev/null
version=$(run cmd /c ver 2>/dev/null | tr -d '\r' | grep -o 'Windows [0-9.]*')
case $version in
  "Windows "[6-9].*|"Windows "[1-9][0-9].*) echo "the prefix reports $version" ;;
  *) echo "FAIL: the default prefix reports \"$version\", not a version after XP"; exit 1 ;;
esac
run "$tests"
