#!/usr/bin/env bash
# Runs orvtool as a user would: orvtool_test.sh SOURCE_DIR ORVTOOL [RUNNER...]
# (RUNNER runs Windows builds under Wine). Files are named relative to a
# scratch folder so that the same names work for native and Windows builds.
set -u
src=$1; tool=$2; shift 2
runner=("$@")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
failures=0

orvtool() { "${runner[@]}" "$tool" "$@"; }
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
expect_exit() {  # expect_exit CODE ARGS...
  local want=$1; shift
  orvtool "$@" >out.txt 2>err.txt; local got=$?
  [ "$got" = "$want" ] || fail "orvtool $* exited $got, expected $want; stderr: $(cat err.txt)"
}

cp "$src/data/signatures.src" sample.src
expect_exit 0 ref build sample.src a.ref
expect_exit 0 ref dump a.ref; cp out.txt dump.src
expect_exit 0 ref build dump.src b.ref
cmp -s a.ref b.ref || fail "dump then build changed the reference file"

expect_exit 0 ref info a.ref
grep -qx 'Reference file loaded:' out.txt || fail "ref info: no heading"
grep -qx 'Reference Number : ORV-SAMPLE-2026.12' out.txt || fail "ref info: reference number"
grep -qx 'Internal build : 20261213' out.txt || fail "ref info: stamp"
grep -qx 'Target families : 7' out.txt || fail "ref info: families"
[ "$(wc -l < out.txt)" = 10 ] || fail "ref info: expected 10 lines"

expect_exit 0 ref lists a.ref
grep -qP '^processes\t5\t0\t0\t0\t\t\t0\tqbarhelp.exe\t\t0\tQuillbar updater\t0$' out.txt ||
  fail "ref lists: process target"
grep -qP '^files\t3\t0\t0\t0\t\t\t0\tqbar\?1\?.dll\t' out.txt || fail "ref lists: bracket rule"
grep -qP '^regkeys\t0\t0\t0\t2\tSoftware\\\\Quillbar\t' out.txt || fail "ref lists: escaped location"
for list in regkeys regvalues regdata files textfiles contents processes folders condkeys \
            condvalues type7 condfiles condfolders conddeep providers stylesheets hostsentries; do
  grep -q "^$list	" out.txt || fail "ref lists: nothing in $list"
done

# The cipher is its own inverse.
expect_exit 0 xor a.ref plain.bin
expect_exit 0 xor plain.bin again.ref
cmp -s a.ref again.ref || fail "xor twice changed the file"

# Fingerprints: size, short and long fingerprint, path.
head -c 512 /dev/zero > small.bin
python3 -c "import sys; sys.stdout.buffer.write(bytes(range(256)) * 4)" > kilo.bin
expect_exit 0 fingerprint small.bin kilo.bin
printf '512\t\t\tsmall.bin\n1024\t194561024\t55552002521024\tkilo.bin\n' > want.txt
cmp -s out.txt want.txt || fail "fingerprint: got $(cat out.txt)"
expect_exit 1 fingerprint missing.bin
expect_exit 2 fingerprint

# One unattended scan against a registry fixture: findings give exit 1.
printf 'REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\Run]\r\n"DroveDial"="C:\\\\dial.exe"\r\n' > infected.reg
printf 'REGEDIT4\r\n' > clean.reg
expect_exit 1 scan --mode 5 --ref a.ref --registry infected.reg
grep -q '^ Drovecast Dialer Object recognized!' out.txt || fail "scan: the planted value was not found"
grep -q '^New objects : 1' out.txt || fail "scan: summary"
expect_exit 0 scan --mode 5 --ref a.ref --registry clean.reg
grep -q '^Objects identified : 0' out.txt || fail "scan: clean summary"
# The deep registry scan judges browser values and zones by the site list.
printf 'REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\Microsoft\\Internet Explorer\\Main]\r\n"Start Page"="http://Search.Quillbar.test/start"\r\n\r\n[HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings\\ZoneMap\\Domains\\ads.tallowmark.test]\r\n"*"=dword:00000002\r\n' > hijack.reg
expect_exit 1 scan --mode 5 --ref a.ref --registry hijack.reg
grep -qx 'Started deep registry scan' out.txt || fail "deep scan: no heading"
grep -qxF 'Possible browser hijack attempt : Software\Microsoft\Internet Explorer\MainStart Pagesearch.quillbar.test' out.txt ||
  fail "deep scan: start page line"
grep -qxF 'Trusted zone presumably compromised : ads.tallowmark.test' out.txt || fail "deep scan: zone line"
grep -qx 'Deep registry scan result :' out.txt || fail "deep scan: result heading"
grep -qx 'Performing conditional scans..' out.txt || fail "conditional scans: heading"
# Texts of the system are in its code page: Linux builds print them as UTF-8
# unless --raw asks for the bytes; Windows builds print the bytes.
sep_raw=$(printf '\xaf%.0s' $(seq 38)); sep_utf8=$(printf '\xc2\xaf%.0s' $(seq 38))
[ ${#runner[@]} -gt 0 ] && sep_shown=$sep_raw || sep_shown=$sep_utf8
expect_exit 0 scan --mode 5 --ref a.ref --registry clean.reg
grep -qxF "$sep_shown" out.txt || fail "scan: the separator line is not shown in the terminal's encoding"
expect_exit 0 scan --mode 5 --ref a.ref --registry clean.reg --raw
grep -qxF "$sep_raw" out.txt || fail "scan --raw: the separator line is not the stored bytes"
cat > cp.src <<'EOF'
reference "ORV-\xC4\x80-\x81"
stamp 1
family "Caf\xE9"
site "cp.test"
object type=0 root=2 location="Software\\Caf\xE9\\Run" comment="\xAF\x9D end"
EOF
expect_exit 0 ref build cp.src cp.ref
expect_exit 0 ref dump cp.ref; cp out.txt cp.dump
LC_ALL=C grep -q $'[\x80-\xff]' cp.dump && fail "ref dump: bytes above 0x7F are not escaped"
expect_exit 0 ref build cp.dump cp2.ref
cmp -s cp.ref cp2.ref || fail "ref dump then build changed a file with bytes above 0x7F"
if [ ${#runner[@]} -gt 0 ]; then
  number=$'ORV-\xc4\x80-\x81'; location=$'Software\\\\Caf\xe9\\\\Run'; comment=$'\xaf\x9d end'
else
  number=$'ORV-\xc3\x84\xe2\x82\xac-\xef\xbf\xbd'; location=$'Software\\\\Caf\xc3\xa9\\\\Run'
  comment=$'\xc2\xaf\xef\xbf\xbd end'
fi
expect_exit 0 ref info cp.ref
grep -qxF "Reference Number : $number" out.txt || fail "ref info: reference number shown as $(grep Number out.txt | od -c)"
expect_exit 0 ref info --raw cp.ref
grep -qxF $'Reference Number : ORV-\xc4\x80-\x81' out.txt || fail "ref info --raw: not the stored bytes"
expect_exit 0 ref lists cp.ref
grep -qF "regkeys	0	0	0	2	$location	" out.txt || fail "ref lists: location shown as $(od -c out.txt | head)"
grep -qF "	$comment	0" out.txt || fail "ref lists: comment shown as $(od -c out.txt | head)"
expect_exit 2 ref dump cp.ref --raw
expect_exit 2 scan --mode 9 --ref a.ref
expect_exit 2 scan --mode 5 --ref missing.ref

# Rejected input and usage errors.
printf 'object type=1\nbogus\n' > bad.src
expect_exit 1 ref build bad.src bad.ref
grep -q '^error: .*line 2: unknown keyword' err.txt || fail "build error does not name the line"
[ ! -e bad.ref ] || fail "a failed build wrote its output"
head -c 30 a.ref > short.ref
expect_exit 1 ref info short.ref
expect_exit 1 ref lists missing.ref
expect_exit 1 ref dump short.ref
expect_exit 2 ref
expect_exit 2 frobnicate
expect_exit 2 ref info

# Registry files: export from a registry filled by --registry files.
key='HKEY_CURRENT_USER\Software\OrvaneTest\cli'
cat > fix.reg <<'EOF'
; our fixture
REGEDIT4

[HKEY_CURRENT_USER\Software\OrvaneTest\cli]
@="top"
"bin"=hex:00,01,02,03,04,05,06,07,08,09,0a,0b,0c,0d,0e,0f,10,11,12,13,14,15,16,\
  17,18
"Num"=dword:0000000a
[HKEY_CURRENT_USER\Software\OrvaneTest\cli\Sub]
"Quote"="a \"b\" c:\\d"
[HKEY_CURRENT_USER\Software\OrvaneTest\cli\Empty]
EOF
cat > tree.expected <<'EOF'
REGEDIT4

[HKEY_CURRENT_USER\Software\OrvaneTest\cli]
@="top"
"bin"=hex:00,01,02,03,04,05,06,07,08,09,0a,0b,0c,0d,0e,0f,10,11,12,13,14,15,16,\
  17,18
"Num"=dword:0000000a

[HKEY_CURRENT_USER\Software\OrvaneTest\cli\Empty]

[HKEY_CURRENT_USER\Software\OrvaneTest\cli\Sub]
"Quote"="a \"b\" c:\\d"

EOF
printf 'REGEDIT4\n[HKEY_CURRENT_USER\\Software\\OrvaneTest\\cli]\n"Num"=dword:0000000a\n\n' > value.expected
expect_exit 0 reg export "$key" --registry fix.reg
cmp -s out.txt tree.expected || fail "reg export: tree differs: $(diff tree.expected out.txt)"
expect_exit 0 reg export "$key" --value Num --registry fix.reg
cmp -s out.txt value.expected || fail "reg export --value: differs: $(diff value.expected out.txt)"
# The export imports back to the same export.
cp tree.expected again.reg
expect_exit 0 reg export "$key" --registry again.reg
cmp -s out.txt tree.expected || fail "reg export of its own output differs"

printf 'regedit4\n[HKEY_CURRENT_USER\\X]\n' > lower.reg
expect_exit 1 reg import lower.reg
tr -d '\r' < err.txt | grep -qx 'error: lower.reg: Bad file format.  Missing REGEDIT4 in first line.' ||
  fail "reg import: wrong message: $(cat err.txt)"
expect_exit 1 reg export "$key" --registry lower.reg
expect_exit 1 reg import missing.reg
printf 'REGEDIT4\n[HKEY_USERS\\X]\n"n"=dword:zz\n' > badnum.reg
expect_exit 1 reg import badnum.reg
expect_exit 1 reg export 'HKEY_CURRENT_USER\Software\OrvaneTest\none' --registry fix.reg
expect_exit 2 reg export 'hkey_current_user\Software' --registry fix.reg
expect_exit 2 reg export --registry fix.reg
expect_exit 2 reg import

# A Windows build imports into the real registry (of the test's own Wine
# prefix) and exports the same text from it.
if [ ${#runner[@]} -gt 0 ]; then
  expect_exit 0 reg import fix.reg
  expect_exit 0 reg export "$key"
  cmp -s out.txt tree.expected || fail "reg export from the registry differs: $(diff tree.expected out.txt)"
fi

# Object-list files: build from text, dump, and build the dump again.
printf 'family\tAlpha\nfamily\tUnknown\n' > list.src
printf 'record\t1\t2\t0\t2\tSoftware\\\\Run\tbar\t0\tbar.exe\t0\tC:\\\\bar.exe\t1\tAlpha\n' >> list.src
printf 'record\t3\t0\t1\t0\ttab\\there\t\t0\tq\\xFE.dll\t7\t\t1\tby\\xFFte\n' >> list.src
expect_exit 0 objlist build list.src list.bin
expect_exit 0 objlist dump list.bin; cp out.txt list.dump
cmp -s list.src list.dump || fail "objlist dump does not print its source back: $(cat list.dump)"
expect_exit 0 objlist build list.dump again.bin
cmp -s list.bin again.bin || fail "objlist dump then build changed the file"
# The deciphered bytes, as the layout puts them.
expect_exit 0 xor list.bin list.plain
want='Alpha\xffUnknown\xff\xfe\xfe\xfe1\xff2\xff0\xff2\xffSoftware\\Run\xffbar\xff0\xffbar.exe\xff0\xffC:\\bar.exe\xff1\xffAlpha\xfe\xfe'
want+='3\xff0\xff1\xff0\xfftab\there\xff\xff0\xffq\xfe.dll\xff7\xff\xff1\xffby\xffte\xfe\xfe\xff\xff\xff\xff'
printf "$want" | cmp -s - list.plain || fail "objlist build: bytes differ from the layout"
# Bytes our writer never produces still come back exactly.
printf '\xfe\xfe\xfe1\xff0\xff0\xff0\xff\xff\xff0\xff\xff\xff\xff1\xffc\xfe\x00\xff\xff\xffrest' > odd.plain
expect_exit 0 xor odd.plain odd.bin
expect_exit 0 objlist dump odd.bin; cp out.txt odd.dump
grep -qx 'after	\\x00' odd.dump || fail "objlist dump: no after line"
grep -qx 'end	rest' odd.dump || fail "objlist dump: no end line"
expect_exit 0 objlist build odd.dump odd2.bin
cmp -s odd.bin odd2.bin || fail "objlist: odd file not rebuilt exactly"
# Damaged files and bad sources are rejected.
head -c 20 list.bin > cut.bin
expect_exit 1 objlist dump cut.bin
grep -q '^error: cut.bin: ' err.txt || fail "objlist dump: no error line"
printf 'record\t1\n' > short.src
expect_exit 1 objlist build short.src short.bin
grep -q 'line 1: a record line holds 12 fields' err.txt || fail "objlist build: field count"
printf 'record\tx\t0\t0\t0\t\t\t0\t\t0\t\t1\tc\n' > nan.src
expect_exit 1 objlist build nan.src nan.bin
[ ! -e nan.bin ] || fail "a rejected objlist build wrote its output"
expect_exit 2 objlist dump
expect_exit 2 objlist build list.src

# Zip archives: listed and extracted below the target folder only (the
# standard tools' archives are tested in zip_interop_test.sh).
python3 - <<'PY'
import zipfile
with zipfile.ZipFile("two.zip", "w", zipfile.ZIP_DEFLATED) as z:
    z.writestr("dir/a.txt", "alpha " * 50)
    z.writestr("../evil.txt", "x")
PY
expect_exit 0 zip list two.zip
printf 'dir/a.txt\t300\t%s\t%s\n../evil.txt\t1\t3\t8cdc1683\n' \
  "$(python3 -c "import zipfile; print(zipfile.ZipFile('two.zip').getinfo('dir/a.txt').compress_size)")" \
  "$(python3 -c "import zlib; print('%08x' % zlib.crc32(b'alpha ' * 50))")" > want.txt
cmp -s out.txt want.txt || fail "zip list: got $(cat out.txt)"
expect_exit 1 zip extract two.zip unpacked
[ "$(cat out.txt)" = 'unpacked\\dir\\a.txt' ] || fail "zip extract printed $(cat out.txt)"
tr -d '\r' < err.txt | grep -qx 'error: ../evil.txt: unsafe name' || fail "zip extract: $(cat err.txt)"
[ "$(cat unpacked/dir/a.txt)" = "$(python3 -c "print('alpha ' * 50, end='')")" ] || fail "zip extract: content"
[ ! -e evil.txt ] || fail "zip extract wrote outside its folder"
expect_exit 1 zip list sample.src
# A small bomb: members of zeros inflating a thousandfold stop the extraction.
python3 - <<'PY'
import zipfile
with zipfile.ZipFile("bomb.zip", "w", zipfile.ZIP_DEFLATED) as z:
    z.writestr("first.txt", "first")
    for i in range(3):
        z.writestr("zeros%d" % i, bytes(2 << 20))
PY
expect_exit 1 zip extract bomb.zip bombed
tr -d '\r' < err.txt | grep -qx 'error: bomb.zip: extraction stopped: a member inflates to more than 100 times its compressed size' ||
  fail "zip extract of a bomb: $(cat err.txt)"
[ -e bombed/first.txt ] && [ ! -e bombed/zeros0 ] && [ ! -e bombed/zeros1 ] || fail "zip extract of a bomb wrote it"
# A key deeper than the registry allows is refused with the line it is on.
python3 -c "print('REGEDIT4\r\n[HKEY_CURRENT_USER' + '\\\\k' * 20000 + ']\r\n\"v\"=\"1\"\r')" > deep.reg
expect_exit 1 reg import deep.reg
tr -d '\r' < err.txt | grep -q '^error: deep.reg: Line 2: the key .* is more than 512 levels deep$' ||
  fail "reg import of a deep key: $(cat err.txt)"

# Disk scan of a planted tree: a listed file, a listed folder and a zip
# holding a listed file, with archives on (mode 4 runs in depth by default).
cat > disk.src <<'EOF'
reference "ORV-DISK-CHECK"
stamp 20261213
family "Quillbar Search Assistant"
object type=3 category=0 vendor="Quillbar Search Assistant" match="QBarHelp.EXE" comment="Quillbar updater"
object type=4 category=0 vendor="Quillbar Search Assistant" location="Quillbar" comment="Quillbar folder"
EOF
expect_exit 0 ref build disk.src disk.ref
mkdir -p tree/a/Quillbar tree/b
echo planted > tree/a/QBarHelp.exe
echo other > tree/b/readme.txt
python3 -c "import zipfile; zipfile.ZipFile('tree/b/pack.zip', 'w').writestr('inner/qbarhelp.exe', 'x')"
printf '[UserPrefChain]\r\nc9=1\r\n' > archives.ini
expect_exit 1 scan --mode 4 --ref disk.ref --prefs archives.ini --target tree
tr -d '\r' < out.txt | tr -s ' ' > log.txt  # label padding squeezed
for want in 'Scanning and examining files' ' Object : tree\a\Quillbar' \
            ' Data : qbarhelp.exe' ' Object : tree\a\' \
            ' Data : pack.zip' 'Object "qbarhelp.exe" found in this archive.' \
            'Disk scan result for tree\' 'New objects : 3' 'Objects found so far: 3'; do
  grep -qxF "$want" log.txt || fail "disk scan: no line '$want'"
done
expect_exit 0 scan --mode 4 --ref disk.ref --target tree/b
tr -d '\r' < out.txt | grep -qxF 'New objects : 0' || fail "disk scan without archives found something"

# Quarantine archives: a file, a folder and a hosts entry go into an archive,
# are deleted and come back. Natively drive C: is mapped onto a folder; under
# Wine the folder is reached through drive Z:.
if [ ${#runner[@]} -eq 0 ]; then
  drive=(--drive "C=$work/q"); root='C:'
else
  drive=(); root="Z:${work//\//\\}\\q"
fi
members=${root//\\//}
mkdir -p q/prog q/data/sub/deep
printf 'alpha\r\n' > q/data/a.txt
printf 'beta' > q/data/sub/deep/b.bin
printf '127.0.0.1       localhost\r\n' > q/hosts
expect_exit 0 archive write first "${drive[@]}" --program-folder "$root\\prog" --file "$root\\data\\a.txt" \
  --folder "$root\\data\\sub" --hosts-entry 1.2.3.4 bad.test
grep -qxF "$root\\prog\\Quarantine\\first.bckp" out.txt || fail "archive write: printed $(cat out.txt)"
expect_exit 0 archive history q/prog/Quarantine/first.bckp
head -c 15 out.txt | cmp -s - <(printf '[ArchiveData]\r\n') || fail "archive history: ArchiveData is not first"
grep -qF "TotalObjects=3"$'\r' out.txt || fail "archive history: no object count"
grep -qF "obj[0]=File : $root\\data\\a.txt"$'\r' out.txt || fail "archive history: no file entry"
grep -qF "obj[2]=Hosts file : 1.2.3.4    bad.test"$'\r' out.txt || fail "archive history: no hosts entry"
expect_exit 0 archive members q/prog/Quarantine/first.bckp
printf '%s\t7\n%s\t4\n%s\t23\n' "$members/data/a.txt" "$members/data/sub/deep/b.bin" \
  "$members/prog/Cache/orvbckhst.tmp" > want.txt
cmp -s out.txt want.txt || fail "archive members: got $(cat out.txt)"
printf '\x07\0\0\0\0\0\0\0' > q/prog/Quarantine/damaged.bckp
expect_exit 0 archive list q/prog/Quarantine
grep -qP '^first\.bckp\t\d+ bytes\t.+\t3$' out.txt || fail "archive list: $(cat out.txt)"
grep -qP '^damaged\.bckp\t8 bytes\t-\t0$' out.txt || fail "archive list: the damaged archive"
grep -qx 'total	3' out.txt || fail "archive list: total"
expect_exit 1 archive history q/prog/Quarantine/damaged.bckp
expect_exit 1 archive restore q/prog/Quarantine/damaged.bckp "${drive[@]}" --program-folder "$root\\prog"
rm -rf q/data
expect_exit 0 archive restore q/prog/Quarantine/first.bckp "${drive[@]}" --program-folder "$root\\prog" \
  --hosts "$root\\hosts"
[ "$(cat q/data/a.txt 2>/dev/null)" = $'alpha\r' ] || fail "archive restore: the file did not come back"
[ "$(cat q/data/sub/deep/b.bin 2>/dev/null)" = beta ] || fail "archive restore: the folder did not come back"
printf '127.0.0.1       localhost\r\n1.2.3.4      bad.test\r\n' | cmp -s - q/hosts ||
  fail "archive restore: hosts file $(od -c q/hosts | head -3)"
# Under Wine the registry is the real one: a key with values of three kinds
# goes into an archive, is deleted with the system's own tool, and comes back.
if [ ${#runner[@]} -gt 0 ]; then
  regkey='HKEY_CURRENT_USER\Software\OrvaneCliTest'
  printf 'REGEDIT4\r\n\r\n[%s]\r\n"Exp"=hex(2):25,54,45,4d,50,25,00\r\n"Bin"=hex:00,ff\r\n"Num"=dword:0000002a\r\n' \
    "$regkey" > regplant.reg
  expect_exit 0 reg import regplant.reg
  expect_exit 0 reg export "$regkey"; cp out.txt regbefore.txt
  expect_exit 0 archive write registry --program-folder "$root\\prog" --key "$regkey"
  "${runner[@]}" reg delete 'HKCU\Software\OrvaneCliTest' /f >/dev/null 2>&1
  expect_exit 1 reg export "$regkey"
  expect_exit 0 archive restore q/prog/Quarantine/registry.bckp --program-folder "$root\\prog"
  expect_exit 0 reg export "$regkey"
  cmp -s out.txt regbefore.txt || fail "archive restore: the registry key came back as $(cat out.txt)"
  grep -qF '"Num"=dword:0000002a' out.txt || fail "archive restore: no number value"
  "${runner[@]}" reg delete 'HKCU\Software\OrvaneCliTest' /f >/dev/null 2>&1
fi
# A native program folder, as on this machine's own file system.
if [ ${#runner[@]} -eq 0 ]; then
  expect_exit 0 archive write native --program-folder "$work/native" --hosts-entry 1.2.3.4 x.test
  [ -f native/Quarantine/native.bckp ] || fail "archive write with a native folder: $(cat err.txt)"
  expect_exit 0 archive members native/Quarantine/native.bckp
  printf 'orvbckhst.tmp\t21\n' | cmp -s - out.txt || fail "archive write with a native folder: $(cat out.txt)"
fi
expect_exit 2 archive write second --file "$root\\data\\a.txt"
expect_exit 1 archive write 'bad\name' "${drive[@]}" --program-folder "$root\\prog"

if [ "$failures" -ne 0 ]; then echo "$failures failure(s)"; exit 1; fi
echo "orvtool: all checks passed"
