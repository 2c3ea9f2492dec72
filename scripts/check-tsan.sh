#!/usr/bin/env bash
# The debugger's tests under the thread checker: a GCC build with -fsanitize=thread of the
# libraries and of the debugger's test program alone (clang 14 cannot build every form), run
# offscreen, with the assertions on. Qt's libraries and GLib, which Qt runs on, are not
# instrumented; scripts/tsan.supp
# silences what the checker sees inside them and nothing else. Any report beyond those fails
# the check.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${TVR_TSAN_BUILD:-$here/build-tsan}
source "$here/scripts/common.sh"
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=g++ "${tvr_launcher[@]}" \
      -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1" -DCMAKE_CXX_FLAGS=-fsanitize=thread \
      -DCMAKE_EXE_LINKER_FLAGS=-fsanitize=thread \
      -DTVR_BUILD_BENCH=OFF -DTVR_DEBUGGER_TESTS_ONLY=ON -DTVR_WERROR=ON > /dev/null
# The IDE itself comes with it for scripts/check-tsan-ide.sh (one more unit and a link).
cmake --build "$build" -j "$(tvr_jobs)" --target test_debugger tovrein
[ "${TVR_TSAN_BUILD_ONLY:-0}" = 1 ] && exit 0
# exitcode: a report fails the run even when every test passed.
QT_QPA_PLATFORM=offscreen \
TSAN_OPTIONS="suppressions=$here/scripts/tsan.supp exitcode=66 halt_on_error=0 second_deadlock_stack=1" \
    "$build/tests/test_debugger" --gtest_brief=1
