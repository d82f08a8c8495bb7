#!/usr/bin/env bash
# The fuzzer catches what it is there to catch: a read past the input and a
# write into it crash, a run past the time-out hangs, and a leaked GDI object,
# handle or file descriptor and an escaping exception are findings; each
# input is saved.
set -uo pipefail
fuzzer="$1"
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
status=0
expect() {
  local kind=$1 code=$2 folder=$3 got
  wine "$fuzzer" --harness-fault "$kind" --timeout 2 --out "$(winepath -w "$out")" </dev/null >"$out/$kind.log" 2>&1
  got=$?
  if [[ $got -ne $code ]]; then
    echo "harness_$kind: exit $got, expected $code"; tr -d '\r' <"$out/$kind.log"; status=1
  elif ! ls "$out/$folder"/harness_"$kind"-*.bin >/dev/null 2>&1; then
    echo "harness_$kind: the input was not saved in $folder"; status=1
  fi
}
expect overread 2 crashes
expect write 2 crashes
expect hang 3 crashes
expect leak 1 findings
expect handle 1 findings
expect descriptor 1 findings
expect throw 1 findings
exit "$status"
