#!/usr/bin/env bash
# Our zip reader and writer against the standard tools, both ways:
#   zip_interop_test.sh ORVTOOL ORV_ZIPWRITE
# Archives from our writer must pass Info-ZIP's unzip and Python's zipfile;
# archives from zip and Python must list and extract with orvtool; hostile
# archives must write nothing outside the target folder.
set -u
tool=$1; writer=$2
for t in zip unzip python3; do
  command -v "$t" >/dev/null || { echo "FAIL: $t is not installed"; exit 1; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
orvtool() { "$tool" "$@"; }
expect_exit() {  # expect_exit CODE ARGS...
  local want=$1; shift
  orvtool "$@" >out.txt 2>err.txt; local got=$?
  [ "$got" = "$want" ] || fail "orvtool $* exited $got, expected $want; stderr: $(cat err.txt)"
}

# Files: text that deflates well, random bytes that do not, an empty file.
mkdir -p "drive/Program Files/Quill"
python3 -c "import sys; sys.stdout.write('alpha beta gamma\n' * 300)" > "drive/Program Files/Quill/readme.txt"
head -c 4000 /dev/urandom > "drive/Program Files/Quill/noise.bin"
: > drive/empty.dat

# --- Our writer, read by the standard tools -------------------------------
"$writer" full.zip drive 'full:C:\Program Files\Quill\readme.txt' \
  'full:C:\Program Files\Quill\noise.bin' 'full:C:\empty.dat' || fail "writer refused full paths"
unzip -tq full.zip >/dev/null || fail "unzip -t rejects our full-path archive"
python3 - full.zip drive <<'PY' || fail "zipfile disagrees with our full-path archive"
import sys, zipfile
z = zipfile.ZipFile(sys.argv[1])
assert z.testzip() is None
root = sys.argv[2]
want = [("C:/Program Files/Quill/readme.txt", zipfile.ZIP_DEFLATED),
        ("C:/Program Files/Quill/noise.bin", zipfile.ZIP_STORED),
        ("C:/empty.dat", zipfile.ZIP_STORED)]
assert [i.filename for i in z.infolist()] == [n for n, _ in want], z.namelist()
for (name, method), info in zip(want, z.infolist()):
    assert info.compress_type == method, (name, info.compress_type)
    if method == zipfile.ZIP_DEFLATED:
        assert info.flag_bits & 6 == 2, "not marked as maximum compression"
    assert z.read(name) == open(root + "/" + name[3:], "rb").read(), name
PY

"$writer" rel.zip drive 'rel:docs\readme.txt=drive/Program Files/Quill/readme.txt' 'dir:docs\empty' ||
  fail "writer refused relative names"
unzip -q rel.zip -d unzipped || fail "unzip cannot extract our relative archive"
cmp -s unzipped/docs/readme.txt "drive/Program Files/Quill/readme.txt" || fail "unzip extracted other bytes"
[ -d unzipped/docs/empty ] || fail "unzip made no folder for our folder member"

"$writer" none.zip drive || fail "writer refused an empty archive"
[ "$(stat -c %s none.zip)" = 22 ] || fail "an empty archive is not just the end record"
unzip -tq none.zip 2>&1 | grep -q 'zipfile is empty' || fail "unzip does not see an empty archive"
python3 -c "import sys, zipfile; assert zipfile.ZipFile(sys.argv[1]).namelist() == []" none.zip ||
  fail "zipfile does not read our empty archive"

# Names our reader would not extract are refused by the writer too.
"$writer" bad.zip drive 'rel:..\evil=drive/empty.dat' 2>/dev/null && fail "writer stored a climbing name"
"$writer" bad.zip drive 'full:C:\missing.txt' 2>/dev/null && fail "writer stored a missing file"

# --- Standard tools, read by orvtool ---------------------------------------
mkdir -p tree/sub
cp "drive/Program Files/Quill/readme.txt" tree/readme.txt
cp "drive/Program Files/Quill/noise.bin" tree/sub/noise.bin
(cd tree && zip -qr -9 -n .bin ../info.zip .)
expect_exit 0 zip list info.zip
crc=$(python3 -c "import sys, zlib; print('%08x' % zlib.crc32(open(sys.argv[1], 'rb').read()))" tree/readme.txt)
grep -qP "^readme.txt\t5100\t\d+\t$crc\$" out.txt || fail "zip list: deflated member line: $(cat out.txt)"
grep -qP '^sub/noise.bin\t4000\t4000\t[0-9a-f]{8}$' out.txt || fail "zip list: stored member line"
grep -qP '^sub/\t0\t0\t00000000$' out.txt || fail "zip list: folder member line"
expect_exit 0 zip extract info.zip x1
diff -r tree x1 >/dev/null || fail "zip extract of an Info-ZIP archive differs from the tree"
grep -qx 'x1\\\\sub\\\\noise.bin' out.txt || fail "zip extract does not print the written path: $(cat out.txt)"

# Python: deflated, stored, and a member streamed with a data descriptor.
python3 - <<'PY'
import io, zipfile
class Stream(io.RawIOBase):
    def __init__(self, f): self.f = f
    def writable(self): return True
    def write(self, b): return self.f.write(b)
with zipfile.ZipFile("py.zip", "w") as z:
    z.writestr("a/deflated.txt", "deflated " * 100, zipfile.ZIP_DEFLATED)
    z.writestr("a/stored.txt", "stored", zipfile.ZIP_STORED)
with open("stream.zip", "wb") as f, zipfile.ZipFile(Stream(f), "w", zipfile.ZIP_DEFLATED) as z:
    z.writestr("streamed.txt", "streamed " * 50)
zipfile.ZipFile("empty.zip", "w").close()
PY
expect_exit 0 zip extract py.zip x2
[ "$(cat x2/a/deflated.txt)" = "$(python3 -c "print('deflated ' * 100, end='')")" ] ||
  fail "deflated member from zipfile"
[ "$(cat x2/a/stored.txt)" = stored ] || fail "stored member from zipfile"
expect_exit 0 zip extract stream.zip x3
[ "$(cat x3/streamed.txt)" = "$(python3 -c "print('streamed ' * 50, end='')")" ] ||
  fail "member with a data descriptor"
expect_exit 0 zip list empty.zip
[ ! -s out.txt ] || fail "an empty archive lists members"
expect_exit 0 zip extract empty.zip x4

# Encrypted members are refused, not extracted as garbage.
(cd tree && zip -q -P secret ../enc.zip readme.txt)
expect_exit 0 zip list enc.zip
expect_exit 1 zip extract enc.zip x5
grep -q '^error: readme.txt: encrypted$' err.txt || fail "encrypted member: $(cat err.txt)"
[ ! -e x5/readme.txt ] || fail "an encrypted member was written"

# --- Hostile and damaged archives -----------------------------------------
python3 - <<'PY'
import os, zipfile
with zipfile.ZipFile("hostile.zip", "w", zipfile.ZIP_DEFLATED) as z:
    for name in ["../evil1", "a/../../evil2", "..\\evil3", "C:/evil4", "C:evil5", "\\evil6", "nul.txt"]:
        z.writestr(name, "x")
    z.writestr(zipfile.ZipInfo("/tmp/evil7"), "x")
    z.writestr("big.bin", os.urandom(4194305), zipfile.ZIP_DEFLATED, 9)
    z.writestr("fine.txt", "fine")
    # Zeros shrink a thousandfold: the extraction ends here.
    z.writestr("bomb.bin", b"\0" * 5000000, zipfile.ZIP_DEFLATED, 9)
    z.writestr("after.txt", "after")
PY
mkdir -p target
expect_exit 1 zip extract hostile.zip target/inner
[ "$(cat out.txt)" = 'target/inner\\fine.txt' ] || fail "hostile: written paths $(cat out.txt)"
[ "$(find target -type f)" = target/inner/fine.txt ] || fail "hostile: wrote $(find target -type f)"
[ -z "$(find . -name '*evil*' ! -name '*.zip')" ] && [ ! -e /tmp/evil7 ] || fail "hostile: an evil file appeared"
for name in '../evil1' 'a/../../evil2' '..\\evil3' 'C:/evil4' 'C:evil5' '\\evil6' 'nul.txt' '/tmp/evil7'; do
  grep -qxF "error: $name: unsafe name" err.txt || fail "hostile: $name not refused: $(cat err.txt)"
done
grep -qx 'error: big.bin: larger than the size limit' err.txt || fail "hostile: large member not cut off"
grep -qx 'error: bomb.bin: inflates past the compression-ratio limit' err.txt || fail "hostile: bomb not cut off"
grep -qx 'error: hostile.zip: extraction stopped: a member inflates to more than 100 times its compressed size' err.txt ||
  fail "hostile: the extraction went on after the bomb"

# A flipped data byte fails the checksum; a cut archive has no directory.
python3 - <<'PY'
data = bytearray(open("py.zip", "rb").read())
data[30 + len("a/deflated.txt") + 2] ^= 0x01
open("flipped.zip", "wb").write(data)
open("cut.zip", "wb").write(bytes(data[:len(data) // 2]))
PY
expect_exit 1 zip extract flipped.zip x6
grep -Eq '^error: a/deflated.txt: (checksum mismatch|damaged)$' err.txt || fail "flipped: $(cat err.txt)"
[ ! -e x6/a/deflated.txt ] || fail "a damaged member was written"
[ -e x6/a/stored.txt ] || fail "the sound member beside a damaged one was not written"
expect_exit 1 zip list cut.zip
grep -q '^error: cut.zip: not a zip archive$' err.txt || fail "cut archive: $(cat err.txt)"
expect_exit 1 zip list missing.zip
expect_exit 2 zip list
expect_exit 2 zip extract info.zip

if [ $failures -ne 0 ]; then echo "$failures zip interoperability check(s) failed"; exit 1; fi
echo "zip interoperability checks passed"
