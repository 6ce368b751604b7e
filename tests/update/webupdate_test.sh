#!/usr/bin/env bash
# The web update end to end: orvtool update against an update server on the
# loopback address. webupdate_test.sh SOURCE_DIR ORVTOOL [RUNNER...] (RUNNER
# runs Windows builds under Wine). Paths are relative to a scratch folder so
# that the same names work for native and Windows builds.
set -u
src=$1; tool=$2; shift 2
runner=("$@")
work=$(mktemp -d)
server_pid=
tls_pid=
cleanup() {
  [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null
  [ -n "$tls_pid" ] && kill "$tls_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
cd "$work" || exit 1
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

mkdir root
python3 "$src/tests/update/update_server.py" "$work/root" "$work/port" &
server_pid=$!
for _ in $(seq 100); do [ -f port ] && break; sleep 0.1; done
port=$(cat port) || { echo "FAIL: the server did not start"; exit 1; }
server=http://127.0.0.1:$port

# Reference files of builds 140 and 150, and one that does not load.
for build in 140 150; do
  sed "s/^stamp .*/stamp $build/" "$src/data/signatures.src" > b$build.src
  "${runner[@]}" "$tool" ref build b$build.src b$build.ref >/dev/null || { echo "FAIL: ref build"; exit 1; }
done
head -c 3000 /dev/urandom > broken.ref

zipof() {  # zipof ARCHIVE NAME=FILE...: members in that order
  python3 - "$@" <<'PY'
import sys, zipfile
with zipfile.ZipFile(sys.argv[1], "w", zipfile.ZIP_DEFLATED) as z:
    for arg in sys.argv[2:]:
        name, file = arg.split("=", 1)
        z.write(file, name)
PY
}
describe() {  # describe STAMP FILENAME [more lines]
  { printf '[Definitions]\r\nnewsheadline=Fresh signatures\r\nfilestamp=%s\r\nfilename=%s\r\n' "$1" "$2"
    printf 'fileid=000150 13.12.2026\r\nreleasedate=13.12.2026\r\nnewsurl=http://www.orvane.invalid/news/150\r\n'
    shift 2; for line in "$@"; do printf '%s\r\n' "$line"; done; } > root/def
}
fresh() {  # a program folder with the build-140 file and prefs.ini lines
  rm -rf prog root/mode root/requests.log; mkdir prog
  cp b140.ref prog/reflist.ref
  { printf '[Paths]\r\nlogfilepath=\r\n'; for line in "$@"; do printf '%s\r\n' "$line"; done; } > prog/prefs.ini
}
update() {  # update EXPECTED_EXIT ARGS...: runs orvtool update on prog
  local want=$1; shift
  "${runner[@]}" "$tool" update --program-folder prog "$@" >out.txt 2>err.txt; local got=$?
  [ "$got" = "$want" ] || fail "update $* ($case) exited $got, expected $want: $(cat err.txt)"
}
unchanged() { cmp -s prog/reflist.ref b140.ref || fail "$case: the old reference file changed"; }
nothing_else() {  # nothing but the files named is in prog
  local extra
  extra=$(cd prog && ls -A | grep -vxF -e prefs.ini "${@/#/-e}" )
  [ -z "$extra" ] || fail "$case: unexpected files in the program folder: $extra"
}

case="equal builds"
fresh; describe 140 upd.zip; zipof root/upd.zip reflist.ref=b150.ref
update 0 --server "$server"
grep -qx 'result: up to date' out.txt || fail "$case: $(cat out.txt)"
grep -qx 'No updated components available.' out.txt || fail "$case: log"
grep -qx 'News:Fresh signatures(http://www.orvane.invalid/news/150)' out.txt || fail "$case: news line"
grep -q 'upd.zip' root/requests.log && fail "$case: the archive was fetched"
grep -qxF '/update/refs/def text/html, */* Mozilla/3.0 (compatible; Orvane WebUpdate)' root/requests.log ||
  fail "$case: request: $(cat root/requests.log)"
unchanged; nothing_else reflist.ref

case="update installed"
fresh; describe 150 upd.zip; zipof root/upd.zip reflist.ref=b150.ref Orvane.exe=b140.src
update 0 --server "$server/"
cmp -s prog/reflist.ref b150.ref || fail "$case: not installed"
grep -qx "result: installed prog[\\/]reflist.ref ($(stat -c %s b150.ref) bytes)" out.txt || fail "$case: $(tail -1 out.txt)"
for line in 'Retrieving update...' 'Success.' 'Installing Update...' 'New reference-file available!<br>Build:000150 13.12.2026 13.12.2026' \
            'News:Fresh signatures (http://www.orvane.invalid/news/150)'; do
  grep -qxF "$line" out.txt || fail "$case: no log line $line"
done
grep -q ' Success\.$' out.txt || fail "$case: no dated success line"
nothing_else reflist.ref   # no Orvane.exe, no Cache, no .old
update 0 --server "$server"
grep -qx 'result: up to date' out.txt || fail "$case: second run not up to date"

case="backup"
fresh '[UserPrefChainEx]' 'c35=1'
printf 'stale' > prog/reflist.ref.old
update 0 --server "$server"
cmp -s prog/reflist.ref.old b140.ref || fail "$case: no backup"
cmp -s prog/reflist.ref b150.ref || fail "$case: not installed"

case="first member named otherwise"
fresh; zipof root/upd.zip reflist2.ref=b150.ref
update 0 --server "$server"
cmp -s prog/reflist2.ref b150.ref || fail "$case: reflist2.ref not installed"
unchanged
grep -qi '^Reffile=prog[\\/]reflist2.ref' prog/prefs.ini || fail "$case: prefs.ini: $(cat prog/prefs.ini)"
update 0 --server "$server"
grep -qx 'result: up to date' out.txt || fail "$case: reflist2.ref not the reference file afterwards"

case="proxy"
zipof root/upd.zip reflist.ref=b150.ref
fresh '[WebUpdate]' 'Doproxy=1' 'ProxyAddr=127.0.0.1' "ProxyPort=$port"
update 0 --server http://update.orvane.invalid
cmp -s prog/reflist.ref b150.ref || fail "$case: not installed through the proxy"
grep -Eq '^http://update.orvane.invalid(:80)?/update/refs/def ' root/requests.log || fail "$case: $(cat root/requests.log)"
fresh '[WebUpdate]' 'Doproxy=1' 'ProxyAddr=127.0.0.1' 'ProxyPort=80x'
update 1 --server "$server"
grep -q 'not a port number' err.txt || fail "$case: $(cat err.txt)"
unchanged

# Every failure leaves the old file loaded and on disk, logs the error and
# leaves nothing behind in the program folder.
failed() {  # failed WHAT: checks the end of a failed run
  unchanged; nothing_else reflist.ref "$@"
  grep -qx 'Error retrieving update\|.* Failed\.' out.txt || fail "$case: no error line in $(cat out.txt)"
}
case="interrupted download"; fresh; echo cut > root/mode
update 1 --server "$server"; failed
case="missing archive"; fresh; describe 150 gone.zip
update 1 --server "$server"; failed
case="damaged zip"; fresh; describe 150 upd.zip; head -c 5000 /dev/urandom > root/upd.zip
update 1 --server "$server"; failed
case="reference file that does not load"; fresh; zipof root/upd.zip reflist.ref=broken.ref
update 1 --server "$server"; failed
grep -q ' Failed\.$' out.txt || fail "$case: no Failed. line"
for bad in ../evil.ref '..\evil.ref' sub/evil.ref 'C:evil.ref' Orvane.exe .ref ' .ref'; do
  case="first member $bad"; fresh; zipof root/upd.zip "$bad=b150.ref" reflist.ref=b150.ref
  update 1 --server "$server"; failed
  [ -e evil.ref ] || [ -e prog/sub ] && fail "$case: written outside"
done
case="sha256 matches"; fresh; zipof root/upd.zip reflist.ref=b150.ref
describe 150 upd.zip "sha256=$(sha256sum root/upd.zip | cut -c1-64 | tr a-f A-F)"
update 0 --server "$server"
cmp -s prog/reflist.ref b150.ref || fail "$case: not installed"
case="sha256 differs"; fresh; describe 150 upd.zip "sha256=$(printf x | sha256sum | cut -c1-64)"
update 1 --server "$server"; failed
grep -q 'SHA-256' err.txt || fail "$case: $(cat err.txt)"

case="huge description"; fresh
{ printf '[Definitions]\r\nfilestamp=150\r\nfilename=upd.zip\r\n'; head -c 1100000 /dev/zero | tr '\0' 'x'; } > root/def
update 1 --server "$server"; failed
case="binary description"; fresh; head -c 4000 /dev/urandom > root/def
update 1 --server "$server"; failed
grep -q '/update/refs/nil' root/requests.log || fail "$case: defaults not taken: $(cat root/requests.log)"
case="description without filestamp"; fresh; printf '[Definitions]\r\nfilename=upd.zip\r\n' > root/def
update 0 --server "$server"
cmp -s prog/reflist.ref b150.ref || fail "$case: build 999999 not offered"

describe 150 upd.zip
case="announced too large"; fresh; echo announce > root/mode
update 1 --server "$server" --timeout 10; failed
case="streamed too large"; fresh; echo stream > root/mode
update 1 --server "$server"; failed
case="server that never answers"; fresh; echo hang > root/mode
start=$(date +%s)
update 1 --server "$server" --timeout 2; failed
grep -qx 'Error retrieving update' out.txt || fail "$case: no error line"
[ $(( $(date +%s) - start )) -lt 60 ] || fail "$case: took $(( $(date +%s) - start )) s"

case="update log"; fresh '[UserPrefChainEx]' 'c36=1'; mkdir prog/Logs
update 0 --server "$server"
log=$(ls prog | grep '^WebUpdate-log [0-3][0-9]-[01][0-9]-20[0-9][0-9] [0-2][0-9]-[0-5][0-9]-[0-5][0-9]\.txt$')
[ -n "$log" ] || fail "$case: no log file in $(ls prog)"
if [ -n "$log" ]; then
  head -1 "prog/$log" | grep -q '\.\.\.'$'\r''$' || fail "$case: first line $(head -1 "prog/$log")"
  grep -q '^Installing Update...'$'\r''$' "prog/$log" || fail "$case: lines"
fi

# https: the same server behind a certificate made here for 127.0.0.1. The
# server's certificate is always checked: unknown to the system, nothing is
# fetched; named in the settings (libcurl builds), the update installs.
# Windows builds take the system's certificate store only.
rm -f root/mode
if command -v openssl >/dev/null; then
  openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=127.0.0.1 -addext subjectAltName=IP:127.0.0.1 \
    -keyout tls.key -out tls.crt >/dev/null 2>&1 || fail "openssl could not make a certificate"
  cat tls.crt tls.key > tls.pem
  python3 "$src/tests/update/update_server.py" "$work/root" "$work/tlsport" "$work/tls.pem" &
  tls_pid=$!
  for _ in $(seq 100); do [ -f tlsport ] && break; sleep 0.1; done
  tls=https://127.0.0.1:$(cat tlsport)
  describe 150 upd.zip; zipof root/upd.zip reflist.ref=b150.ref
  case="https, certificate unknown"; fresh
  update 1 --server "$tls"; failed
  if [ ${#runner[@]} = 0 ]; then
    case="https, certificate trusted"; fresh '[WebUpdate]' "UpdateCertificates=$work/tls.crt"
    update 0 --server "$tls"
    cmp -s prog/reflist.ref b150.ref || fail "$case: not installed: $(cat out.txt err.txt)"
    case="https, another name"; fresh '[WebUpdate]' "UpdateCertificates=$work/tls.crt"
    update 1 --server "https://localhost:$(cat tlsport)"; failed
  fi
else
  echo "webupdate: openssl is not installed: https not tested"
fi

[ $failures = 0 ] && echo "webupdate: all cases passed"
exit $((failures > 0))
