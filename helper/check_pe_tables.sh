#!/usr/bin/env bash
# Checks the PE tables of orvhelper's binding with objdump.
#   check_pe_tables.sh exports OBJDUMP DLL DEF
#       the DLL exports exactly the names and ordinals of the .def file
#   check_pe_tables.sh imports OBJDUMP EXE ORDINAL...
#       the program imports from orvhelper.dll by ordinal only, exactly these
set -euo pipefail
mode=$1 objdump=$2 file=$3
shift 3
dump=$("$objdump" -p "$file")

case "$mode" in
  exports)
    def=$1
    want=$(sed -n 's/^ *\([A-Za-z_]*\) = [A-Za-z@0-9]* @\([0-9]*\).*/\1 \2/p' "$def" | sort)
    have=$(printf '%s\n' "$dump" | awk '
      /Export Address Table -- Ordinal Base/ { base = $NF }
      /^\[Ordinal\/Name Pointer\] Table/ { names = 1; next }
      names && /^\t\[/ { gsub(/[\[\]]/, " "); print $2, $1 + base; next }
      names { names = 0 }' | sort)
    ;;
  imports)
    want=$(printf '%s\n' "$@" | sort)
    # An import by ordinal has the top bit of its table entry set and the
    # ordinal in the low 16 bits (the entry is in hexadecimal).
    have=$(printf '%s\n' "$dump" | awk '
      function hex(s,    i, n) {
        n = 0
        for (i = 1; i <= length(s); i++) n = n * 16 + index("0123456789abcdef", tolower(substr(s, i, 1))) - 1
        return n
      }
      /DLL Name:/ { inside = (tolower($3) == "orvhelper.dll"); next }
      inside && /Hint\/Ord/ { next }
      inside && NF == 0 { inside = 0 }
      inside && NF >= 3 {
        if ($3 != "<none>" || substr($1, 1, 1) != "8") print "by-name:" $3
        else print hex(substr($1, length($1) - 3))
      }' | sort)
    ;;
  *)
    echo "usage: $0 exports|imports OBJDUMP FILE ..." >&2
    exit 2
    ;;
esac

if [ "$want" != "$have" ]; then
  echo "error: $file: orvhelper $mode differ" >&2
  diff <(printf '%s\n' "$want") <(printf '%s\n' "$have") >&2 || true
  exit 1
fi
