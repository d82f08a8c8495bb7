#!/usr/bin/env bash
# dcmdjpeg and dcmdrle must decode each JPEG lossless and RLE sample to exactly
# the pixels the test encoded (kept beside it as .raw); then dcmcjpeg and
# dcmcrle compress the uncompressed samples for the test that reads dcmtk's
# streams with our decoders.
set -uo pipefail
samples=${1:?samples folder}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
shopt -s nullglob
status=0
checked=0
for f in "$samples"/kxlib_jpeg_*.dcm "$samples"/kxlib_rle_*.dcm; do
  name=$(basename "$f" .dcm)
  case $name in
    kxlib_jpeg_*) tool=dcmdjpeg; raw_name=$name ;;
    *) tool=dcmdrle; raw_name=kxlib_jpeg_${name#kxlib_rle_} ;;
  esac
  rm -rf "$work"/*
  if ! $tool "$f" "$work/plain.dcm" 2>"$work/log"; then
    echo "$tool failed on $f:"; cat "$work/log"; status=1; continue
  fi
  mkdir -p "$work/raw"
  dcmdump +W "$work/raw" "$work/plain.dcm" >/dev/null 2>&1
  raw=("$work"/raw/*.raw)
  # Odd pixel counts come back with the pad byte that evens the value length.
  want=$(stat -c %s "$samples/$raw_name.raw")
  got=$( (( ${#raw[@]} == 1 )) && stat -c %s "${raw[0]}" || echo 0)
  if (( got != want && got != want + (want % 2) )) || ! cmp -s -n "$want" "${raw[0]}" "$samples/$raw_name.raw"; then
    echo "$tool pixels differ from the encoded ones: $f"; status=1
  fi
  checked=$((checked + 1))
done
(( checked )) || { echo "no JPEG samples in $samples"; exit 1; }
mkdir -p "$samples/dcmcjpeg" "$samples/dcmcrle"
for f in "$samples"/kxlib_native_*.dcm; do
  name=$(basename "$f" .dcm)
  dcmcjpeg "$f" "$samples/dcmcjpeg/${name#kxlib_native_}.dcm" || { echo "dcmcjpeg failed on $f"; status=1; }
  dcmcrle "$f" "$samples/dcmcrle/${name#kxlib_native_}.dcm" || { echo "dcmcrle failed on $f"; status=1; }
  # The other predictors (process 14 with selection values 2 to 7) for our decoder.
  for sv in 2 3 4 5 6 7; do
    dcmcjpeg +el +sv "$sv" "$f" "$samples/dcmcjpeg/sv${sv}_${name#kxlib_native_}.dcm" ||
      { echo "dcmcjpeg +sv $sv failed on $f"; status=1; }
  done
done
exit $status
