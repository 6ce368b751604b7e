#!/usr/bin/env bash
# The machine's HTTP client against a server that answers the way a broken or
# hostile one does (hostile_server.py, on the loopback address).
# http_test.sh SOURCE_DIR HTTP_GET_TOOL [RUNNER...] (RUNNER runs Windows
# builds under Wine).
set -u
src=$1; tool=$2; shift 2
runner=("$@")
work=$(mktemp -d)
server_pid=
cleanup() {
  [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

python3 "$src/tests/update/hostile_server.py" "$work/port" &
server_pid=$!
for _ in $(seq 100); do [ -f "$work/port" ] && break; sleep 0.1; done
port=$(cat "$work/port") || { echo "FAIL: the server did not start"; exit 1; }

# get CASE MAXBYTES TIMEOUT STATUS [BYTES]: one request and what it must give.
get() {
  local case=$1 max=$2 timeout=$3 want=$4 bytes=${5:-}
  local start; start=$(date +%s)
  "${runner[@]}" "$tool" "http://127.0.0.1:$port/$case/update/refs/def" "$max" "$timeout" >"$work/out" 2>&1
  local took=$(( $(date +%s) - start ))
  local status; status=$(tr -d '\r' <"$work/out" | sed -n 's/^status: //p')
  [ "$status" = "$want" ] || fail "$case: '$status', expected '$want': $(tr -d '\r' <"$work/out")"
  if [ -n "$bytes" ]; then
    tr -d '\r' <"$work/out" | grep -qx "bytes: $bytes" || fail "$case: $(grep '^bytes' "$work/out"), expected $bytes"
  fi
  echo "$case: $status after $took s"
  # Without the time limit the dripping cases take 100 s or more.
  [ "$took" -lt 60 ] || fail "$case took $took s"
}

get whole 1000000 5 ok 1000
# WinINet takes a chunked answer cut before its last chunk for a whole one:
# the Windows client asks in HTTP/1.0, which no server may answer in chunks,
# and refuses an answer in chunks.
if [ ${#runner[@]} = 0 ]; then
  get chunked 1000000 5 ok 1000
else
  get chunked 1000000 5 "the request failed"
fi
get short 1000000 5 "the request failed"
get chunked-cut 1000000 5 "the request failed"
get redirect 1000000 5 "the server answered with an error"
grep -q '^code: 302' "$work/out" || fail "redirect: $(grep '^code' "$work/out")"
# A limit of 1000 bytes and a time-out of 2 s: 3 s for the whole request.
get drip 1000 2 "the server did not answer in time"
get drip-headers 1000 2 "the server did not answer in time"
# Megabytes of headers end the request one way or the other, in its time.
for case in huge-headers long-header; do
  "${runner[@]}" "$tool" "http://127.0.0.1:$port/$case/x" 1000 2 >"$work/out" 2>&1
  status=$(tr -d '\r' <"$work/out" | sed -n 's/^status: //p')
  case "$status" in
    ok|"the request failed"|"the server did not answer in time") echo "$case: $status" ;;
    *) fail "$case: $(cat "$work/out")" ;;
  esac
done

[ $failures = 0 ] && echo "http client: all cases passed"
exit $((failures > 0))
