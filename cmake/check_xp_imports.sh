#!/usr/bin/env bash
# Checks that a Windows program or library can start on Windows XP: every
# function it imports is on the allow-list of functions XP provides, and its
# PE header's subsystem version is one XP accepts (5.01 for 32-bit programs,
# 5.02 for 64-bit ones, which run on XP x64).
#   check_xp_imports.sh OBJDUMP ALLOWLIST FILE
#       reads the tables of FILE with `OBJDUMP -p`
#   check_xp_imports.sh --listing ALLOWLIST LISTING [NAME]
#       reads a saved `objdump -p` listing instead (NAME is the file's name
#       in messages)
# ALLOWLIST holds one `DLL function` a line, with an optional third field
# `i686` or `x86_64` for functions only that build may import; `DLL *` allows
# every import of a library of our own. `#` starts a comment. DLL names are
# compared without regard to case, function names exactly.
# Exit 0 when everything is allowed, 1 with one `error:` line per finding,
# 2 on a usage error.
set -euo pipefail

if [ $# -ge 3 ] && [ "$1" = --listing ]; then
  allow=$2
  dump=$(cat "$3")
  name=${4:-$3}
elif [ $# -eq 3 ]; then
  allow=$2
  name=$3
  dump=$("$1" -p "$3")
else
  echo "usage: $0 OBJDUMP ALLOWLIST FILE | --listing ALLOWLIST LISTING [NAME]" >&2
  exit 2
fi
[ -r "$allow" ] || { echo "error: cannot read the allow-list $allow" >&2; exit 2; }

printf '%s\n' "$dump" | awk -v name="$name" -v allowfile="$allow" '
  BEGIN {
    while ((getline line < allowfile) > 0) {
      sub(/#.*/, "", line)
      n = split(line, f, /[ \t]+/)
      # split() keeps an empty first field when the line starts with blanks.
      k = 0
      for (i = 1; i <= n; i++) if (f[i] != "") g[++k] = f[i]
      if (k == 0) continue
      if (k < 2 || k > 3 || (k == 3 && g[3] != "i686" && g[3] != "x86_64")) {
        printf "error: %s: malformed allow-list line: %s\n", allowfile, line > "/dev/stderr"
        bad = 1
        continue
      }
      allowed[tolower(g[1]) " " g[2]] = (k == 3 ? g[3] : "any")
    }
    close(allowfile)
    if (bad) exit 2
  }
  /^Magic[ \t]/ { magic = $2 }
  /^MajorSubsystemVersion[ \t]/ { major = $2 + 0; seen++ }
  /^MinorSubsystemVersion[ \t]/ { minor = $2 + 0; seen++ }
  /^[ \t]*DLL Name:/ { dll = $3; inside = 1; next }
  inside && /Hint\/Ord/ { next }
  inside && NF == 0 { inside = 0; next }
  inside {
    # "vma  hint  name" for an import by name; by ordinal the name is
    # "<none>" and the hint column holds the ordinal.
    member = ($3 == "<none>" || NF < 3) ? "#" ($2 + 0) : $3
    imports[++count] = dll SUBSEP member
  }
  END {
    if (bad) exit 2
    if (magic == "010b") { arch = "i686"; limit = 501 }
    else if (magic == "020b") { arch = "x86_64"; limit = 502 }
    else { printf "error: %s: not a PE file objdump could read\n", name > "/dev/stderr"; exit 1 }
    failed = 0
    if (seen != 2) {
      printf "error: %s: no subsystem version in the PE header\n", name > "/dev/stderr"
      failed = 1
    } else if (major * 100 + minor > limit) {
      printf "error: %s: subsystem version %d.%02d is newer than XP (%d.%02d at most for %s)\n",
             name, major, minor, int(limit / 100), limit % 100, arch > "/dev/stderr"
      failed = 1
    }
    for (i = 1; i <= count; i++) {
      split(imports[i], p, SUBSEP)
      key = tolower(p[1]) " " p[2]
      star = tolower(p[1]) " *"
      if (star in allowed) continue
      if ((key in allowed) && (allowed[key] == "any" || allowed[key] == arch)) continue
      printf "error: %s imports %s %s, which is not on the list of functions Windows XP provides (%s)\n",
             name, p[1], p[2], allowfile > "/dev/stderr"
      failed = 1
    }
    exit failed
  }'
