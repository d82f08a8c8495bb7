#!/usr/bin/env bash
# OpenCV natively (Debian's, through the system's python3) on the plate
# images the resize benchmark left behind: the peers of our resizing and
# neighbourhood figures, in new memory on all processors and on one, and
# writing into a result made before the timing on all processors.
set -uo pipefail
build=${1:?build folder}
here=$(dirname "$0")
if [[ ! -f $build/bench-images/plate_12bit_2000x2500.u16 ]]; then
  echo "opencv: no plate images in $build/bench-images (run bench_imaging_resize_bench first)" >&2
  exit 0
fi
threads=$(nproc)
# A lowered mmap threshold maps every large block anew, so each result's
# pages are faulted as ours are.
MALLOC_MMAP_THRESHOLD_=65536 /usr/bin/python3 "$here/opencv_reference.py" "$build" fresh "$threads" 1
/usr/bin/python3 "$here/opencv_reference.py" "$build" reused "$threads"
