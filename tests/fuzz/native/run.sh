#!/usr/bin/env bash
# Builds KxLib's native fuzz targets (clang, libFuzzer, AddressSanitizer,
# UndefinedBehaviorSanitizer; 32-bit like the DLL) into build/fuzz-native and
# runs each for the given time from its seed corpus.
#   run.sh SECONDS_PER_TARGET [TARGET...]
# FUZZ_JOBS=n runs n targets at once (default 1). Prints one line per target,
# "fuzz <target> <runs> runs, <result>", and fails on any crash, hang,
# sanitizer report, leak or failed check; the input that caused it is kept in
# build/fuzz-native/artifacts and its log in build/fuzz-native/logs.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../../.." && pwd)
out=$root/build/fuzz-native
seconds=${1:?usage: run.sh SECONDS_PER_TARGET [TARGET...]}
shift
[[ $seconds =~ ^[0-9]+$ ]] && (( seconds > 0 )) || { echo "run.sh: seconds must be a positive number" >&2; exit 2; }
mapfile -t known <"$here/targets.txt"
targets=("$@")
(( ${#targets[@]} )) || targets=("${known[@]}")
for t in "${targets[@]}"; do
  [[ " ${known[*]} " == *" $t "* ]] || { echo "run.sh: no fuzz target $t (known: ${known[*]})" >&2; exit 2; }
done

cxx=$(command -v clang++-14 || command -v clang++ || true)
# clang with the 32-bit libFuzzer and sanitizer runtimes, 32-bit C++ headers and libraries, cmake and ninja.
tools_present() {
  [[ -n $cxx && -f $("$cxx" -m32 -print-file-name=libclang_rt.fuzzer-i386.a) ]] &&
    command -v cmake >/dev/null && command -v ninja >/dev/null &&
    printf '#include <vector>\nint main() { return std::vector<int>(1)[0]; }\n' |
      "$cxx" -m32 -fsanitize=address -x c++ - -o /dev/null 2>/dev/null
}
if ! tools_present; then
  if (( EUID != 0 )); then
    echo "run.sh: clang-14, libclang-rt-14-dev, g++-multilib, cmake and ninja-build are needed" >&2
    exit 1
  fi
  echo "run.sh: installing clang and the sanitizer runtimes" >&2
  mkdir -p "$out"
  DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends \
    clang-14 libclang-rt-14-dev g++-multilib cmake ninja-build >"$out/apt.log" 2>&1 ||
    { echo "run.sh: installing failed, see $out/apt.log" >&2; exit 1; }
  cxx=$(command -v clang++-14 || command -v clang++)
fi
# A small quarantine: the 32-bit allocator keeps what it held, and a long run
# would otherwise reach the memory limit without a leak.
export ASAN_OPTIONS=${ASAN_OPTIONS:-quarantine_size_mb=32:detect_leaks=1:allocator_may_return_null=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1}

mkdir -p "$out"
if [[ ! -f $out/build.ninja ]]; then
  cmake -S "$here" -B "$out" -G Ninja -DCMAKE_CXX_COMPILER="$cxx" >"$out/configure.log" 2>&1 ||
    { cat "$out/configure.log"; exit 1; }
fi
ninja -C "$out" >"$out/build.log" 2>&1 || { tail -40 "$out/build.log"; exit 1; }
rm -rf "$out/seeds"
"$out/make_seeds" "$out/seeds" || { echo "run.sh: the seed generator failed" >&2; exit 1; }
mkdir -p "$out/logs" "$out/artifacts" "$out/results"

# One target: its working corpus grows in build/fuzz-native/corpus, the seeds stay as made.
fuzz() {
  local t=$1 log=$out/logs/$1.log status result runs
  mkdir -p "$out/corpus/$t"
  "$out/$t" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$out/artifacts/$t-" "$out/corpus/$t" "$out/seeds/$t" >"$log" 2>&1
  status=$?
  runs=$(grep -o 'stat::number_of_executed_units: [0-9]*' "$log" | tail -1 | grep -o '[0-9]*$')
  if (( status == 0 )); then
    result="no findings"
  elif grep -q 'ERROR: LeakSanitizer' "$log"; then result="leak"
  elif grep -q 'ERROR: libFuzzer: timeout' "$log"; then result="hang"
  elif grep -q 'out-of-memory' "$log"; then result="out of memory"
  elif grep -q 'ERROR: AddressSanitizer' "$log"; then result="AddressSanitizer: $(grep -o 'ERROR: AddressSanitizer: [a-z-]*' "$log" | head -1 | cut -d' ' -f3)"
  elif grep -q 'runtime error:' "$log"; then result="UndefinedBehaviorSanitizer: $(grep -m1 'runtime error:' "$log" | sed 's/^.*runtime error: //')"
  elif grep -q '^kxfuzz: ' "$log"; then result="check failed: $(grep -m1 '^kxfuzz: ' "$log" | cut -c9-)"
  else result="crash (exit $status)"
  fi
  if (( status != 0 )); then
    local artifact
    artifact=$(grep -o "$out/artifacts/$t-[^ ]*" "$log" | tail -1)
    result="$result; input ${artifact:-none}, log $log"
  fi
  echo "fuzz $t ${runs:-0} runs, $result" >"$out/results/$t"
  return $status
}

jobs_at_once=${FUZZ_JOBS:-1}
status=0
running=0
for t in "${targets[@]}"; do
  fuzz "$t" &
  if (( ++running >= jobs_at_once )); then
    wait -n || status=1
    running=$((running - 1))
  fi
done
while (( running > 0 )); do
  wait -n || status=1
  running=$((running - 1))
done
for t in "${targets[@]}"; do cat "$out/results/$t"; done
exit $status
