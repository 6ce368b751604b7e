#!/usr/bin/env bash
# Makes the setup program and the zip of one Windows build:
#   packaging/package.sh SOURCE_DIR BUILD_DIR ARCH REFERENCE_FILE OUT_DIR [MANUAL]
# ARCH is x86_64 or i686; BUILD_DIR holds that build's Orvane.exe,
# Kestrin.exe and orvhelper.dll. Writes OUT_DIR/Orvane-setup-ARCH.exe and
# OUT_DIR/Orvane-ARCH.zip, both with the same files: the programs, the helper
# library, the reference file, the help topics read when a language has none
# of its own (default.det: the setup names the language "(English Default)",
# which has no ".det"), the language files (Lang\), the skin (Skins\) and,
# when given, the manual (manual.chm).
set -euo pipefail
src=$1; build=$2; arch=$3; ref=$4; out=$5; manual=${6:-}
case "$arch" in x86_64|i686) ;; *) echo "ARCH is x86_64 or i686, not $arch" >&2; exit 2;; esac
mkdir -p "$out"
out=$(cd "$out" && pwd)
stage="$out/stage-$arch/Orvane"
rm -rf "$out/stage-$arch"
mkdir -p "$stage/Lang" "$stage/Skins"
cp "$build/apps/Orvane.exe" "$build/apps/Kestrin.exe" "$build/helper/orvhelper.dll" "$stage/"
# Without their debugging information: a tenth of the size.
strip=x86_64-w64-mingw32-strip
[ "$arch" = i686 ] && strip=i686-w64-mingw32-strip
"$strip" --strip-debug "$stage"/*.exe "$stage"/*.dll
cp "$ref" "$stage/reflist.ref"
cp "$src/data/default.det" "$stage/default.det"
[ -z "$manual" ] || cp "$manual" "$stage/manual.chm"
cp "$src"/data/lang/* "$stage/Lang/"
cp -r "$src"/data/skins/* "$stage/Skins/"

rm -f "$out/Orvane-$arch.zip"
(cd "$out/stage-$arch" && zip -qr -X "$out/Orvane-$arch.zip" Orvane)
makensis -V2 -NOCD -DARCH="$arch" -DSTAGE="$stage" -DICON="$src/data/pictures/Orvane.ico" \
  -DOUTFILE="$out/Orvane-setup-$arch.exe" "$src/packaging/orvane.nsi"
rm -rf "$out/stage-$arch"
echo "$out/Orvane-setup-$arch.exe"
echo "$out/Orvane-$arch.zip"
