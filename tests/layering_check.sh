#!/usr/bin/env bash
# The base libraries include nothing above them, and the stand-ins include no
# module folder (the stand-in host drives the module as a host does, through
# its exports only, so it needs none either).
#   layering_check.sh <source root>
set -euo pipefail
root=$1
status=0

# folder: the folders its quoted includes may name.
check() {
  local folder=$1; shift
  local allowed=" $* "
  local file line dir
  while IFS= read -r -d '' file; do
    while IFS= read -r line; do
      dir=${line#*\"}; dir=${dir%%/*}
      [[ $line == *\"*/* ]] || continue
      if [[ $allowed != *" $dir "* ]]; then
        echo "${file#"$root"/}: $line (may include only: $*)"
        status=1
      fi
    done < <(grep -E '^\s*#\s*include\s+"' "$file" || true)
  done < <(find "$root/$folder" -type f \( -name '*.h' -o -name '*.cpp' \) -print0)
}

check support support framework
check imaging imaging support framework
check dental dental imaging support framework
check dicom dicom dental imaging support framework kxlib
check platform/framework framework
check platform/kxlib kxlib
check platform/dsd dsd
check platform/host host

exit $status
