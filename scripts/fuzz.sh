#!/usr/bin/env bash
# Builds the fuzz targets of fuzz/ with Clang (libFuzzer, AddressSanitizer, UndefinedBehavior-
# Sanitizer) and runs each for a fixed time, as many at once as there are cores:
#
#   scripts/fuzz.sh                 each target 15 seconds (the test command's run)
#   scripts/fuzz.sh 3600 [TARGET]   an hour each (or one of: open build compile filter)
#
# Each run starts from the seeds in the tree (tests/corpus, fuzz/seeds) and from what earlier
# runs found (build-fuzz/corpus, kept between runs), and first replays the reproducers of
# fixed findings (fuzz/regress). It fails on a crash, a leak, a sanitizer report, an input
# that takes more than a second of CPU time (the targets' own budget; the fuzzer's timeout of
# 20 s is for one that waits) or memory above 1 GiB; the input is left in build-fuzz/findings.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${TVR_FUZZ_BUILD:-$here/build-fuzz}
seconds=${1:-15}
only=${2:-}

if ! command -v clang++ > /dev/null; then
  echo "fuzz: clang++ not found, fuzz targets skipped"
  exit 0
fi
source "$here/scripts/common.sh"
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DTVR_BUILD_GUI=OFF -DTVR_BUILD_TESTS=OFF -DTVR_BUILD_BENCH=OFF -DTVR_BUILD_FUZZ=ON -DTVR_WERROR=ON \
      "${tvr_launcher[@]}" \
      "-DCMAKE_CXX_FLAGS=-fsanitize=address,undefined,fuzzer-no-link -fno-sanitize-recover=undefined" > /dev/null
targets=(open build compile filter)
[ -n "$only" ] && targets=("$only")
cmake --build "$build" -j "$(tvr_jobs)" --target "${targets[@]/#/fuzz_}"

declare -A seeds=([open]=tests/corpus [build]=tests/corpus [compile]=fuzz/seeds/compile [filter]=fuzz/seeds/filter)
# The reader fuzzes many times faster on files of up to 16 KB (no whole filter record:
# fuzz_filter reads those); F9 takes the samples whole (two filter records).
declare -A maxlen=([open]=16384 [build]=655360 [compile]=65536 [filter]=8192)
# A smaller quarantine keeps its recycling, which stops the world, far below the timeout.
export ASAN_OPTIONS=detect_leaks=1:quarantine_size_mb=64 UBSAN_OPTIONS=print_stacktrace=1
mkdir -p "$build/findings"
# One target a core at once: each still fuzzes single-threaded for its whole time.
fuzz_one() {  # target
  local t=$1 corpus=$build/corpus/$1 regress=() rc=0
  mkdir -p "$corpus"
  [ -d "$here/fuzz/regress/$t" ] && regress=("$here/fuzz/regress/$t")
  "$build/fuzz/fuzz_$t" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=1024 -max_len="${maxlen[$t]}" \
      -dict="$here/fuzz/tvr.dict" -artifact_prefix="$build/findings/$t-" -print_final_stats=1 -reload=0 -close_fd_mask=1 \
      "$corpus" "$here/${seeds[$t]}" "${regress[@]}" > "$build/fuzz_$t.log" 2>&1 || rc=$?
  echo $rc > "$build/fuzz_$t.status"
}
for t in "${targets[@]}"; do
  while [ "$(jobs -rp | wc -l)" -ge "$(nproc)" ]; do wait -n || true; done
  echo "fuzz_$t: ${seconds}s"
  rm -f "$build/fuzz_$t.status"
  fuzz_one "$t" &
done
wait
status=0
for t in "${targets[@]}"; do
  if [ "$(cat "$build/fuzz_$t.status" 2>/dev/null)" != 0 ]; then
    status=1
    tail -n 60 "$build/fuzz_$t.log"
    echo "fuzz_$t: FAILED, see $build/fuzz_$t.log and $build/findings"
  fi
  grep -E "stat::number_of_executed_units|stat::peak_rss_mb" "$build/fuzz_$t.log" | sed "s/^/fuzz_$t: /" || true
done
exit $status
