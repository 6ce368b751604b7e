#!/usr/bin/env bash
# The unit tests once more, in a fresh Wine prefix left at Wine's default
# Windows version (newer than XP), while every other Wine test runs on XP.
#   default_version.sh SOURCE_DIR UNIT_TESTS RUNNER...
set -u
src=$1; tests=$2; shift 2
runner=("$@")
work=$(mktemp -d)
source "$src/tests/e2e/common.sh"
trap end_private_prefix EXIT
private_prefix || exit 1
version=$(run cmd /c ver 2>/dev/null | tr -d '\r' | grep -o 'Windows [0-9.]*')
case $version in
  "Windows "[6-9].*|"Windows "[1-9][0-9].*) echo "the prefix reports $version" ;;
  *) echo "FAIL: the default prefix reports \"$version\", not a version after XP"; exit 1 ;;
esac
run "$tests"
