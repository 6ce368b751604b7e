#!/usr/bin/env bash
# Runs a Windows program under the 64-bit Wine loader. The caller sets WINEPREFIX
# to a private prefix; WINEDEBUG defaults to silence so test output stays readable.
export WINEDEBUG=${WINEDEBUG:--all}
loader=${WINELOADER:-/usr/lib/wine/wine64}
[ -x "$loader" ] || loader=$(command -v wine64)
exec "$loader" "$@"
