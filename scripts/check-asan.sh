#!/usr/bin/env bash
# Builds every test with AddressSanitizer and UndefinedBehaviorSanitizer and runs them all;
# any report (a leak at exit included) fails its test. GCC builds them: clang 14 cannot build
# two of the GUI units. -Og and line tables only keep the build short (half the time of -O1,
# and an optimiser that does less hides no fault the checks would see); warnings do not fail
# it (GCC warns falsely of sizes under the sanitizers; the plain build keeps -Werror). It is
# the build that keeps the assertions (no NDEBUG): the grids' checks and their death tests run.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${TVR_ASAN_BUILD:-$here/build-asan}
source "$here/scripts/common.sh"
flags="-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTVR_WERROR=OFF -DTVR_BUILD_BENCH=OFF \
      "${tvr_launcher[@]}" "-DCMAKE_CXX_FLAGS=$flags" "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-Og -g1" \
      "-DCMAKE_EXE_LINKER_FLAGS=-fsanitize=address,undefined" > /dev/null
cmake --build "$build" -j "$(tvr_jobs)"
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=detect_leaks=1:detect_stack_use_after_return=1:strict_string_checks=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
cd "$build"
ctest --output-on-failure -j "$(nproc)"
