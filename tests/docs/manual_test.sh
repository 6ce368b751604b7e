#!/bin/bash
# The built manual: every page of docs/manual/ and every picture a page shows
# is in manual.chm, with its table of contents and index, and every entry of
# those names a page that exists.
# Usage: manual_test.sh CHMLS MANUAL.CHM SOURCE_DIR
chmls=$1 chm=$2 src=$3
fail() { echo "FAIL: $*"; exit 1; }
[ -s "$chm" ] || fail "$chm was not built"
listing=$("$chmls" list "$chm") || fail "chmls cannot read $chm"
has() { grep -qE "[[:space:]]/$1\$" <<<"$listing"; }
pages=0
for page in "$src"/docs/manual/*.html; do
  name=$(basename "$page")
  has "$name" || fail "page $name is not in the manual"
  pages=$((pages + 1))
  for picture in $(grep -o '\.\./screenshots/[A-Za-z0-9_.-]*\.png' "$page" | sort -u); do
    has "screenshots/${picture#../screenshots/}" || fail "$name shows ${picture#../}, not in the manual"
  done
done
[ "$pages" -ge 15 ] || fail "only $pages pages"
for toc in manual.hhc manual.hhk; do
  has "$toc" || fail "$toc is not in the manual"
  for local in $(grep -o 'name="Local" value="[^"]*"' "$src/docs/manual/$toc" | sed 's/.*value="//; s/"$//' | sort -u); do
    [ -f "$src/docs/manual/$local" ] || fail "$toc names $local, which is no page"
  done
done
# The index of the compiled file, which hh.exe searches.
has '\$WWKeywordLinks/BTree' || fail "the manual has no index"
echo "manual: $pages pages listed"
