#!/usr/bin/env bash
# dcmtk's dcmcjpeg, run natively on the image the JPEG benchmark left behind:
# the reference figure for our encoder.
set -uo pipefail
build=${1:?build folder}
source=$build/samples/bench/kxlib_12bit_2000x2500.dcm
[[ -f $source ]] || { echo "dcmcjpeg_encode 2000x2500 12bit - -"; exit 0; }
out=$(mktemp --suffix=.dcm)
trap 'rm -f "$out"' EXIT
times=()
for _ in 1 2 3 4 5 6 7 8 9; do
  start=$(date +%s%N)
  dcmcjpeg "$source" "$out" || exit 1
  end=$(date +%s%N)
  times+=("$(( (end - start) / 1000 ))")
done
median=$(printf '%s\n' "${times[@]}" | sort -n | sed -n 5p)
printf 'dcmcjpeg_encode 2000x2500 12bit %d.%02d -\n' $((median / 1000)) $(((median % 1000) / 10))
