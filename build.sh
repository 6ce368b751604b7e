#!/usr/bin/env bash
# The project's one entry point.
#   ./build.sh run     set up, build, compile the sample signatures into
#                      reflist.ref, show its status report and scan a sample
#                      machine with it
#   ./build.sh test    set up, build every configuration and run every test:
#                      native, ASan/UBSan, Windows x86_64 under Wine, the
#                      Windows i686 build, and the fuzz targets for a bounded time
#   ./build.sh bench   set up, build optimised and run the benchmarks
#   ./build.sh package [x86_64|i686]...
#                      set up, build the Windows programs and make the setup
#                      program and the zip of each build (both by default)
#                      into build/package
#   ./build.sh screenshots
#                      set up, build the window gallery for Windows and take
#                      pictures of its windows under Xvfb into docs/screenshots
# Missing Debian packages are installed with apt-get (as root, or through sudo).
set -euo pipefail
cd "$(dirname "$0")"
root=$PWD

PACKAGES=(cmake ninja-build g++ mingw-w64 libz-mingw-w64-dev zlib1g-dev libcurl4-openssl-dev googletest
          wine64 clang libclang-rt-14-dev python3 zip unzip libcli11-dev nlohmann-json3-dev nsis libhivex-dev
          fp-utils-3.2.2)
# What the screenshots need besides: a virtual X server, xwd and xwininfo, ImageMagick
# and Wine's own fonts (Tahoma for the dialogs, Marlett for caption buttons).
SCREENSHOT_PACKAGES=(xvfb x11-apps x11-utils imagemagick fonts-wine)
FUZZ_SECONDS=${FUZZ_SECONDS:-60}

log() { printf '\n==> %s\n' "$*"; }

install_missing() {
  local missing=()
  for p in "${PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  log "installing ${missing[*]}"
  local sudo=()
  [ "$(id -u)" -eq 0 ] || sudo=(sudo)
  export DEBIAN_FRONTEND=noninteractive
  "${sudo[@]}" apt-get update -q
  "${sudo[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}" </dev/null
}

build() {  # build PRESET
  log "building $1"
  cmake --preset "$1" >/dev/null
  cmake --build --preset "$1" -j 2
}

run_ctest() {  # run_ctest PRESET
  log "testing $1"
  ctest --test-dir "build/$1" --output-on-failure
}

wine_loader() {
  if [ -x /usr/lib/wine/wine64 ]; then echo /usr/lib/wine/wine64; else command -v wine64; fi
}

# A fresh private prefix, so nothing of the user's own prefix is read or changed.
with_wine_prefix() {
  local prefix="$root/$1"
  rm -rf "$prefix"
  export WINEPREFIX=$prefix WINEDEBUG=-all WINELOADER
  WINELOADER=$(wine_loader)
  log "creating the Wine prefix"
  "$WINELOADER" wineboot -i >/dev/null 2>&1 || true
  # There is no display here: Wine's null graphics driver still gives tests
  # real windows and window messages. The desktop that wineboot started keeps
  # the driver it has, so the prefix's processes are ended to take it up.
  "$WINELOADER" reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f >/dev/null 2>&1 || true
  # The programs are for XP: the prefix reports XP (x64, to the 64-bit
  # loader), so every branch that looks at the Windows version runs as it
  # does there. The unit tests also run once on Wine's default version.
  "$WINELOADER" reg add 'HKCU\Software\Wine' /v Version /d winxp64 /f >/dev/null 2>&1 || true
  "$(dirname "$WINELOADER")/wineserver" -k 2>/dev/null || true
}

stop_wine() {
  "$(dirname "$WINELOADER")/wineserver" -k 2>/dev/null || wineserver -k 2>/dev/null || true
  unset WINEPREFIX
}

test_win64() {
  build win64
  with_wine_prefix build/win64/wineprefix
  local status=0
  run_ctest win64 || status=$?
  stop_wine
  return $status
}

run_fuzzers() {
  # (errexit does not hold inside a function called with ||.)
  build fuzz || return 1
  local corpus="$root/build/fuzz/corpus"
  mkdir -p "$corpus/refloader" "$corpus/refsource" "$corpus/regimport"
  # The loader target takes the deciphered file (it enciphers what it is given).
  build/fuzz/tools/orvtool xor build/fuzz/reflist.ref "$corpus/refloader/sample.ref"
  cp data/signatures.src "$corpus/refsource/sample.src"
  cp fuzz/corpus/regimport/* "$corpus/regimport/"
  mkdir -p "$corpus/pathvars"
  printf '%%SystemRoot%%/System32/../Drivers/x.sys' >"$corpus/pathvars/placeholder"
  printf '"C:\\Program Files\\A B\\t.exe" /s\n[rename]\r\nNUL=C:\\old.dll' >"$corpus/pathvars/rename"
  printf '\x09\x04\xb0\x04Sample\ttext' >"$corpus/pathvars/version"
  mkdir -p "$corpus/inifile" "$corpus/objectlist"
  printf '[Paths]\r\nReffile=C:\\reflist.ref\r\n; note\n[UserPrefChain]\nc0=1\nc1 = 257\nc0=2\r' \
    > "$corpus/inifile/sample.ini"
  printf 'Alpha\xffUnknown\xff\xfe\xfe\xfe1\xff2\xff0\xff2\xffK\xffv\xff0\xffm\xff0\xffe\xff1\xffAlpha\xfe\xfe\xff\xff\xff\xff' \
    > "$corpus/objectlist/sample.plain"
  # Small archives: deflated, stored and streamed members, a folder, an empty archive.
  mkdir -p "$corpus/zipreader"
  python3 - "$corpus/zipreader" <<'PY'
import io, sys, zipfile
out = sys.argv[1]
with zipfile.ZipFile(out + "/mixed.zip", "w") as z:
    z.writestr("dir/", "")
    z.writestr("dir/text.txt", "alpha beta " * 20, zipfile.ZIP_DEFLATED)
    z.writestr("C:/stored.bin", bytes(range(40)), zipfile.ZIP_STORED)
class Stream(io.RawIOBase):
    def __init__(self, f): self.f = f
    def writable(self): return True
    def write(self, b): return self.f.write(b)
with open(out + "/streamed.zip", "wb") as f, zipfile.ZipFile(Stream(f), "w", zipfile.ZIP_DEFLATED) as z:
    z.writestr("s.txt", "streamed " * 10)
zipfile.ZipFile(out + "/empty.zip", "w").close()
# A small bomb: a megabyte of zeros in about a kilobyte.
with zipfile.ZipFile(out + "/bomb.zip", "w", zipfile.ZIP_DEFLATED) as z:
    z.writestr("zeros", bytes(1 << 20))
PY
  mkdir -p "$corpus/snapshot"
  build/fuzz/tools/orvtool xor fuzz/corpus/snapshot/plain.txt "$corpus/snapshot/mp"
  # Quarantine archives: one with a file and a hosts line, one with an empty zip.
  mkdir -p "$corpus/archive" "$corpus/archive-machine/data" "$corpus/archive-machine/prog"
  printf 'planted\r\n' > "$corpus/archive-machine/data/a.txt"
  build/fuzz/tools/orvtool archive write files --drive "C=$corpus/archive-machine" \
    --program-folder 'C:\prog' --file 'C:\data\a.txt' --hosts-entry 1.2.3.4 bad.test >/dev/null
  build/fuzz/tools/orvtool archive write empty --drive "C=$corpus/archive-machine" \
    --program-folder 'C:\prog' >/dev/null
  cp "$corpus/archive-machine/prog/Quarantine/"*.bckp "$corpus/archive/"
  # Messages between the programs: identifier (4 bytes, little-endian), then the text.
  mkdir -p "$corpus/ipcmessage"
  printf '\xa9\x12\x00\x00@C:\\Some Folder^_nil^_nil^_nil^\x00' > "$corpus/ipcmessage/forwarded"
  printf 'C\x00\x00\x00@Objects Total : 3^^^^^Orvane event (Objects Deleted)^\x00' > "$corpus/ipcmessage/event"
  printf '\x00\x10\x00\x00@_bringtofront^_relay(128)^_forcereinit\x00' > "$corpus/ipcmessage/command"
  printf '\x88\x13\x00\x00@-2147483648\x00' > "$corpus/ipcmessage/count"
  # The update server's description file, whole answers of an HTTP server,
  # and list rows for the report exports (cells split at 0x1F, rows at 0x1E).
  mkdir -p "$corpus/updatedescription" "$corpus/httpresponse" "$corpus/reportexport"
  printf '[Definitions]\r\nnewsheadline=Fresh\r\nfilestamp=150\r\nfilename=upd.zip\r\nsha256=ABCD\r\n' \
    > "$corpus/updatedescription/def"
  printf 'HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello' > "$corpus/httpresponse/length"
  printf 'HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n0\r\n\r\n' > "$corpus/httpresponse/chunked"
  printf 'HTTP/1.1 302 Found\r\nLocation: /x\r\nContent-Length: 0\r\n\r\n' > "$corpus/httpresponse/redirect"
  printf '\x1fName\x1fPath\x1e\x1fAlpha <b>\x1fC:\\a&b\x1e\x1fBeta\x1fHKLM\\Run\x12x' > "$corpus/reportexport/rows"
  # Registry hives made by our own writer: empty, keys and values of every kind, a big value.
  mkdir -p "$corpus/hiveload" "$corpus/hivewrite"
  build/fuzz/fuzz/hive_corpus "$corpus/hiveload"
  cp "$corpus/hiveload/"* "$corpus/hivewrite/"
  for target in refloader refsource regimport pathvars inifile objectlist zipreader snapshot archive ipcmessage \
                updatedescription httpresponse reportexport hiveload hivewrite; do
    log "fuzzing $target for ${FUZZ_SECONDS}s"
    "build/fuzz/fuzz/fuzz_$target" -max_total_time="$FUZZ_SECONDS" -print_final_stats=1 \
      "$corpus/$target" 2>&1 | grep -E '^(Done|stat::number_of_executed_units|==|SUMMARY)' || true
    # libFuzzer leaves crash-* files behind when it finds something.
    if ls crash-* leak-* timeout-* >/dev/null 2>&1; then
      echo "fuzz_$target found a failing input"; return 1
    fi
  done
}

# Setup programs and zips (packaging/package.sh) of the Windows builds named,
# with the reference file compiled by the native orvtool.
make_packages() {
  install_missing
  log "compiling the reference file and the manual"
  cmake --preset linux >/dev/null
  cmake --build --preset linux --target reference_file manual -j 2
  local arch preset
  for arch in ${@:-x86_64 i686}; do
    case "$arch" in
      x86_64) preset=win64 ;;
      i686) preset=win32 ;;
      *) echo "no Windows build for $arch (x86_64 or i686)" >&2; return 2 ;;
    esac
    log "building the $arch programs"
    cmake --preset "$preset" >/dev/null
    cmake --build "build/$preset" --target Orvane Kestrin orvhelper -j 2
    log "packaging the $arch build"
    packaging/package.sh "$root" "build/$preset" "$arch" build/linux/reflist.ref build/package \
      build/linux/apps/manual.chm
  done
}

# The gallery program's scenes, each pictured into docs/screenshots/NAME.png.
take_screenshots() {
  PACKAGES+=("${SCREENSHOT_PACKAGES[@]}")
  install_missing
  log "building the window gallery"
  cmake --preset win64 >/dev/null
  cmake --build build/win64 --target orvgallery orvksgallery -j 2
  local shots="$root/build/win64/shots" out="$root/docs/screenshots"
  mkdir -p "$shots" "$out"
  cp build/win64/tools/orvgallery.exe build/win64/tools/orvksgallery.exe "$shots/"
  cp data/lang/German.ini "$shots/"  # the scenes "de-..." switch to it while shown
  local prefix="$root/build/win64/shotprefix"
  rm -rf "$prefix"
  export WINEPREFIX=$prefix WINEDEBUG=-all WINELOADER
  WINELOADER=$(wine_loader)
  # A display of our own: Wine's X11 driver draws into it.
  local display=:${SHOT_DISPLAY:-97}
  Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
  local xvfb=$!
  export DISPLAY=$display
  sleep 2
  kill -0 "$xvfb" 2>/dev/null || { echo "Xvfb did not start on $display (set SHOT_DISPLAY)"; return 1; }
  log "creating the Wine prefix for the screenshots"
  "$WINELOADER" wineboot -i >/dev/null 2>&1 || true
  "$WINELOADER" reg add 'HKCU\Software\Wine' /v Version /d winxp64 /f >/dev/null 2>&1 || true
  cp /usr/share/wine/fonts/marlett.ttf /usr/share/wine/fonts/tahoma*.ttf \
    "$prefix/drive_c/windows/Fonts/" 2>/dev/null || true
  "$(dirname "$WINELOADER")/wineserver" -k 2>/dev/null || true
  local status=0 scene entry gallery name
  # PROGRAM:SCENE:PICTURE; the monitor's gallery shows the monitor's windows.
  # The skinned scene reads the sample skin from the gallery's folder.
  rm -rf "$shots/skins" && mkdir -p "$shots/skins" && cp -r data/skins/Tidewater "$shots/skins/"
  for entry in orvgallery:{status,scanmode,scanning,scanend,results,skinned,skinned-results,ignorelist,quarantine,report,message,about,splash} \
      orvgallery:prefs-{general,scanning,advanced,kestrin,tweak,automation} \
      orvgallery:{plugins,webupdate,webupdateconfig,processwatch,processwatch-icons} \
      orvgallery:de-scanning:german-scanning orvgallery:de-prefs-general:german-prefs \
      orvgallery:de-webupdateconfig:german-webupdate \
      orvksgallery:events:kestrin-events orvksgallery:filter:kestrin-filter \
      orvksgallery:alarmreg:kestrin-alarm-registry orvksgallery:alarmproc:kestrin-alarm-process \
      orvksgallery:traymenu:kestrin-traymenu orvksgallery:message:kestrin-message; do
    IFS=: read -r gallery name scene <<<"$entry"
    scene=${scene:-$name}
    log "picturing $scene"
    rm -f "$shots/rect.txt"
    (cd "$shots" && "$WINELOADER" explorer /desktop=shot,1024x768 "$gallery.exe" "$name" 14 rect.txt \
       >/dev/null 2>&1) &
    local run=$!
    local waited=0
    while [ ! -s "$shots/rect.txt" ] && [ $waited -lt 40 ]; do sleep 0.5; waited=$((waited + 1)); done
    sleep 3  # let the windows paint
    if [ -s "$shots/rect.txt" ]; then
      local w h x y
      read -r w h x y < <(tr -d '\r' <"$shots/rect.txt")
      # The window itself: a window of its own in X, found by its place.
      # (The root's picture shows the program's later windows black.)
      local id
      id=$(xwininfo -root -tree | awk -v g="${w}x${h}+${x}+${y}" 'index($0, g) {print $1; exit}')
      if [ -n "$id" ]; then
        xwd -id "$id" -silent | convert xwd:- "$out/$scene.png"
      else
        xwd -root -silent | convert xwd:- -crop "${w}x${h}+${x}+${y}" +repage "$out/$scene.png"
      fi
      echo "docs/screenshots/$scene.png (${w}x${h})"
    else
      echo "the gallery did not show $scene"; status=1
    fi
    wait "$run" 2>/dev/null || true
  done
  stop_wine
  kill "$xvfb" 2>/dev/null || true
  return $status
}

cmd=${1:-}
case "$cmd" in
  run)
    install_missing
    build linux
    log "status report of build/linux/reflist.ref"
    build/linux/tools/orvtool ref info build/linux/reflist.ref
    log "an unattended scan of the sample machine (data/sample-machine.reg)"
    build/linux/tools/orvtool scan --mode 5 --ref build/linux/reflist.ref \
      --registry data/sample-machine.reg || [ $? -eq 1 ]
    ;;
  test)
    install_missing
    status=0
    build linux && run_ctest linux || status=1
    build linux-asan && run_ctest linux-asan || status=1
    test_win64 || status=1
    build win32 || status=1
    run_fuzzers || status=1
    if [ $status -eq 0 ]; then log "all tests passed"; else log "some tests FAILED"; fi
    exit $status
    ;;
  bench)
    install_missing
    build bench
    log "reference file load"
    build/bench/bench/bench_refload
    build/bench/bench/bench_scale "${BENCH_SCALE_ITEMS:-160000}"
    log "disk scan against a bare listing (${BENCH_FILES:-200000} files)"
    build/bench/bench/bench_diskscan "${BENCH_FILES:-200000}"
    log "result view: building and sorting 100000 rows against copying their texts"
    build/bench/bench/bench_views 100000
    log "offline scan: a ${BENCH_HIVE_MB:-50} MB SOFTWARE-like hive read into the registry, against hivex's own walk of it"
    (cd build/bench && bench/bench_offline "${BENCH_HIVE_MB:-50}")
    build bench-win64
    with_wine_prefix build/bench-win64/wineprefix
    log "registry scan under Wine"
    "${WINELOADER}" build/bench-win64/bench/bench_regscan.exe
    log "disk scan against a bare listing under Wine (${WINE_BENCH_FILES:-50000} files)"
    "${WINELOADER}" build/bench-win64/bench/bench_diskscan.exe "${WINE_BENCH_FILES:-50000}"
    log "start-up to the status page against the bare reference load under Wine (100000 records)"
    "${WINELOADER}" build/bench-win64/bench/bench_startup.exe 100000
    stop_wine
    ;;
  package)
    shift
    make_packages "$@"
    ;;
  screenshots)
    take_screenshots
    ;;
  *)
    echo "usage: ./build.sh run | test | bench | package [x86_64|i686]... | screenshots" >&2
    exit 2
    ;;
esac
