#!/usr/bin/env bash
# The XP import check itself: xp_imports_test.sh SOURCE_DIR [OBJDUMP PROBE]
# Runs cmake/check_xp_imports.sh on small objdump listings made here, and,
# when a Windows build gives them, on PROBE, a program that imports the
# Vista function GetTickCount64 and must be refused.
set -u
src=$1
check="$src/cmake/check_xp_imports.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# listing MAGIC MAJOR MINOR [DLL:FUNCTION]...: an `objdump -p` listing of a
# program with that header and those imports (FUNCTION #N: by ordinal,
# written as the 64-bit objdump writes it).
listing() {
  local magic=$1 major=$2 minor=$3 dll="" entry
  shift 3
  printf 'p.exe:     file format pei-i386\n\nMagic\t\t\t%s\t(PE32)\n' "$magic"
  printf 'MajorOSystemVersion\t4\nMinorOSystemVersion\t0\n'
  printf 'MajorSubsystemVersion\t%s\nMinorSubsystemVersion\t%s\n' "$major" "$minor"
  printf '\nThe Import Tables (interpreted .idata section contents)\n'
  printf ' vma:            Hint    Time      Forward  DLL       First\n'
  for entry in "$@"; do
    if [ "${entry%%:*}" != "$dll" ]; then
      [ -n "$dll" ] && printf '\n'
      dll=${entry%%:*}
      printf '\tDLL Name: %s\n\tvma:  Hint/Ord Member-Name Bound-To\n' "$dll"
    fi
    case ${entry#*:} in
      \#*) printf '\t8000000000000001\t    %09d  <none>\n' "${entry#*:#}" ;;
      *) printf '\t3a29c\t  136  %s\n' "${entry#*:}" ;;
    esac
  done
  printf '\n'
}

cat > "$work/allow.txt" <<'LIST'
# a comment line
KERNEL32.dll CloseHandle
kernel32.dll GetLastError   # DLL names in any letter case
kernel32.dll RtlVirtualUnwind x86_64
msvcrt.dll malloc
ourlib.dll *
LIST

# Each row: expected exit, expected text in the errors (or -), the listing.
run_case() {
  local want=$1 text=$2 what=$3; shift 3
  listing "$@" > "$work/listing.txt"
  bash "$check" --listing "$work/allow.txt" "$work/listing.txt" p.exe 2> "$work/err.txt"
  local got=$?
  [ "$got" = "$want" ] || fail "$what: exit $got, expected $want; $(cat "$work/err.txt")"
  if [ "$text" != - ]; then
    grep -qF -- "$text" "$work/err.txt" || fail "$what: no \"$text\" in: $(cat "$work/err.txt")"
  fi
}
run_case 0 - "allowed imports" 010b 4 0 KERNEL32.dll:CloseHandle KERNEL32.dll:GetLastError msvcrt.dll:malloc
run_case 0 - "our own library by ordinal" 010b 5 1 ourlib.dll:#3 KERNEL32.dll:CloseHandle
run_case 1 "p.exe imports KERNEL32.dll GetTickCount64, which is not on the list" "a Vista import" \
  010b 4 0 KERNEL32.dll:CloseHandle KERNEL32.dll:GetTickCount64 msvcrt.dll:malloc
run_case 1 "imports msvcrt.dll _fseeki64" "a run-time function not listed" 010b 4 0 msvcrt.dll:_fseeki64
run_case 1 "imports KERNEL32.dll #1" "a system function by ordinal" 010b 4 0 KERNEL32.dll:#1
run_case 1 "imports KERNEL32.dll RtlVirtualUnwind" "a 64-bit-only function in a 32-bit program" \
  010b 4 0 KERNEL32.dll:RtlVirtualUnwind
run_case 0 - "a 64-bit-only function in a 64-bit program" 020b 5 2 KERNEL32.dll:RtlVirtualUnwind
run_case 1 "subsystem version 6.00 is newer than XP" "a Vista subsystem version" 010b 6 0 KERNEL32.dll:CloseHandle
run_case 1 "subsystem version 5.02 is newer than XP (5.01 at most for i686)" "XP x64's version in a 32-bit program" \
  010b 5 2
run_case 0 - "XP x64's version in a 64-bit program" 020b 5 2
run_case 1 "subsystem version 6.00" "a Vista version in a 64-bit program" 020b 6 0
run_case 1 "not a PE file" "no header" 0000 4 0

# A malformed allow-list is a usage error, not a pass.
printf 'kernel32.dll\n' > "$work/bad.txt"
listing 010b 4 0 > "$work/listing.txt"
bash "$check" --listing "$work/bad.txt" "$work/listing.txt" 2>/dev/null
[ $? -eq 2 ] || fail "a malformed allow-list line was accepted"

# The real list holds nothing that came after XP. These are well-known
# Vista and later functions; a slip in the list would let them through.
for name in GetTickCount64 InitializeSRWLock AcquireSRWLockExclusive InitializeConditionVariable \
            SleepConditionVariableCS CreateSymbolicLinkA CreateSymbolicLinkW \
            GetFinalPathNameByHandleA GetFinalPathNameByHandleW CompareStringEx \
            InitOnceExecuteOnce InitOnceBeginInitialize GetErrorMode SetThreadErrorMode \
            GetThreadErrorMode CreateEventExA CreateEventExW CreateMutexExA CreateMutexExW \
            InitializeCriticalSectionEx GetLocaleInfoEx LCMapStringEx FlsAlloc FlsGetValue \
            FlsSetValue FlsFree QueryFullProcessImageNameA QueryFullProcessImageNameW \
            GetProductInfo CancelIoEx RegGetValueA RegGetValueW RegDeleteTreeA RegDeleteTreeW \
            RegCopyTreeA RegSetKeyValueA RegDeleteKeyValueA _fseeki64 _ftelli64 \
            _set_invalid_parameter_handler _get_output_format _vsnprintf_s strerror_s \
            memcpy_s _itoa_s sprintf_s __ms_vsnprintf; do
  if grep -qE "^[^#]*[[:space:]]$name([[:space:]]|\$)" "$src/cmake/xp-imports.txt"; then
    fail "cmake/xp-imports.txt lists $name, which XP does not have"
  fi
done

# A real program that imports GetTickCount64 is refused, naming it.
if [ $# -ge 3 ]; then
  objdump=$2 probe=$3
  bash "$check" "$objdump" "$src/cmake/xp-imports.txt" "$probe" 2> "$work/err.txt"
  status=$?
  [ $status -eq 1 ] || fail "the Vista probe passed the check (exit $status)"
  grep -q "imports KERNEL32.dll GetTickCount64, which is not on the list" "$work/err.txt" ||
    fail "the check did not name GetTickCount64: $(cat "$work/err.txt")"
  # Everything else the probe imports is allowed: GetTickCount64 is the only finding.
  [ "$(grep -c '^error:' "$work/err.txt")" = 1 ] || fail "more than one finding: $(cat "$work/err.txt")"
fi

if [ "$failures" -ne 0 ]; then echo "$failures failure(s)"; exit 1; fi
echo "xp import check: all checks passed"
