#!/usr/bin/env bash
# The pictures that the kit's own tests saved, read by ImageMagick, a decoder
# of its own: every one must be a valid PNG (CRCs and checksums included),
# and the pattern picture must hold its pixels where they were written.
set -euo pipefail
folder=$1
shopt -s nullglob
pictures=("$folder"/uikit_*.png)
if (( ${#pictures[@]} == 0 )); then
  echo "no pictures of the kit's tests in $folder"
  exit 1
fi
for picture in "${pictures[@]}"; do
  identify -regard-warnings "$picture" >/dev/null || { echo "not a valid PNG: $picture"; exit 1; }
done

pattern="$folder/uikit_png_pattern.png"
size=$(identify -format '%w %h' "$pattern")
[[ $size == "200 150" ]] || { echo "$pattern: size $size, not 200 150"; exit 1; }
# Written as red x, green y, blue x*y mod 256.
for point in "0 0" "150 100" "199 149"; do
  read -r x y <<<"$point"
  want="srgb($x,$y,$(( (x * y) % 256 )))"
  got=$(identify -format "%[pixel:p{$x,$y}]" "$pattern")
  [[ $got == "$want" ]] || { echo "$pattern at ($x, $y): $got, not $want"; exit 1; }
done
echo "${#pictures[@]} pictures read"
