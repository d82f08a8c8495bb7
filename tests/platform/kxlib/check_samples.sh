#!/usr/bin/env bash
# Checks the Part 10 files that the library's tests left in build/samples with
# tools written elsewhere: dcmdump must parse each without a warning, and
# dciodvfy must find no encoding error (VR, length, multiplicity) in them.
set -uo pipefail
samples=${1:?samples folder}
shopt -s nullglob
files=("$samples"/kxlib_*.dcm)
(( ${#files[@]} )) || { echo "no samples in $samples"; exit 1; }
status=0
for f in "${files[@]}"; do
  out=$(dcmdump "$f" 2>&1 >/dev/null)
  if [[ -n $out ]] || ! dcmdump "$f" >/dev/null 2>&1; then
    echo "dcmdump: $f"; echo "$out"; status=1
  fi
  if command -v dciodvfy >/dev/null; then
    # Encoding faults only: what the module has not filled yet is not ours.
    bad=$(dciodvfy "$f" 2>&1 | grep -E '^Error' |
          grep -E -i 'value representation|vr|length|multiplicity|invalid|illegal|bad' |
          grep -v -i -E 'missing|not present|type 1 |type 2 ' || true)
    if [[ -n $bad ]]; then echo "dciodvfy: $f"; echo "$bad"; status=1; fi
  fi
done
exit $status
