#!/usr/bin/env bash
# An archive made by the offline removal on Linux restores on a running
# system: the native build's offline test plants objects in hive files and a
# folder laid out as a Windows installation, scans and cleans it with
# orvtool scan --offline --remove; the Windows orvtool restores that archive
# under Wine, in a prefix of its own, and the keys, values, data, files and
# hosts line are there again.
#   offline_restore_e2e.sh SOURCE_DIR BUILD_DIR RUNNER...
# The native build is $ORV_NATIVE_BUILD (default: build/linux of the source);
# without its offline test the script is skipped (exit 77).
set -u
src=$1; build=$2; shift 2
runner=("$@")
work=$(mktemp -d)
source "$src/tests/e2e/common.sh"
native=${ORV_NATIVE_BUILD:-$src/build/linux}
offline_tests="$native/tests/orv_offline_tests"
if [ ! -x "$offline_tests" ]; then
  echo "SKIP: no native build with the offline scan in $native"
  rm -rf "$work"
  exit 77
fi
trap end_private_prefix EXIT

# The offline removal, its files kept: the test's folder lies below $work.
mkdir -p "$work/native"
if ! TMPDIR="$work/native" ORV_KEEP_TEST_FILES=1 "$offline_tests" \
    --gtest_filter=OfflineScan.RemovalCleansHivesAndFilesAfterQuarantine >"$work/native.txt" 2>&1; then
  cat "$work/native.txt"
  echo "FAIL: the offline removal"
  exit 1
fi
archive=$(ls "$work"/native/orvoffline*/program/Quarantine/*.bckp 2>/dev/null | head -1)
[ -n "$archive" ] || { echo "FAIL: the offline removal wrote no archive"; exit 1; }

private_prefix || exit 1
xp_prefix || exit 1
c="$WINEPREFIX/drive_c"
printf '127.0.0.1       localhost\r\n' > "$work/hosts"
mkdir -p "$work/prog"
orvtool archive restore "$(win "$archive")" --program-folder "$(win "$work/prog")" \
  --hosts "$(win "$work/hosts")" >"$work/restore.txt" 2>&1 || { cat "$work/restore.txt"; fail "archive restore"; }

# export KEY TEXT...: the key exists and its export holds each text.
export_has() {
  local key=$1; shift
  local out
  out=$(orvtool reg export "$key" 2>&1 | tr -d '\r') || { fail "$key is not there again: $out"; return; }
  for text in "$@"; do
    grep -qiF -- "$text" <<<"$out" || fail "$key: no $text in its export: $out"
  done
}
export_has 'HKEY_LOCAL_MACHINE\Software\Quillbar' '[HKEY_LOCAL_MACHINE\Software\Quillbar\Toolbar]' '"Version"="2.1"'
export_has 'HKEY_CURRENT_USER\Software\Tallowmark' '"Campaign"="7"'
export_has 'HKEY_CLASSES_ROOT\CLSID\{7D3B2A10-44C1-4E0B-9A55-0C6E1F2B9D01}' \
  '@="C:\\Program Files\\Quillbar\\qbarcore.dll"'
export_has 'HKEY_LOCAL_MACHINE\Software\Microsoft\Windows\CurrentVersion\Run' '"DroveDial"="C:\\WINDOWS\\drovedial.exe"'
export_has 'HKEY_CURRENT_USER\Software\Microsoft\Internet Explorer\Main' \
  '"Start Page"="http://search.quillbar.test/start"'

# found NAME CONTENT: a file of that name (any letter case) below drive C: holds CONTENT.
found() {
  local path
  path=$(find "$c" -type f 2>/dev/null | grep -iF -- "/$1" | head -1)
  [ -n "$path" ] || { fail "$1 is not restored"; return; }
  [ "$(cat "$path")" = "$2" ] || fail "$path holds $(cat "$path"), not $2"
}
found QBarCore.DLL toolbar
found DroveDial.exe dialer
found 'owner@tallowmark[1].txt' "$(printf 'id\n1')"
grep -q 'ads.tallowmark.test' "$work/hosts" || fail "the hosts line is not restored: $(cat "$work/hosts")"
grep -q 'localhost' "$work/hosts" || fail "the hosts file lost its own line"
finish offline_restore_e2e
