#!/usr/bin/env bash
# Set-up, build, and run every test headless; then the same tree under Clang, the thread
# checker, ASan+UBSan and the fuzzers. Each step prints the seconds it took.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${TVR_BUILD:-$here/build}
start=$SECONDS
step() {  # name, command...
  local name=$1 t=$SECONDS
  shift
  "$@"
  echo "step $name: $((SECONDS - t)) s (total $((SECONDS - start)) s)"
}
# Packages, and build/ (GCC Release, warnings as errors): the IDE, tests and benchmarks.
step setup "$here/scripts/setup.sh"
step tests env QT_QPA_PLATFORM=offscreen ctest --test-dir "$build" --output-on-failure -j "$(nproc)"
# Every unit compiles with Clang, warnings as errors; the ui tests run.
step clang "$here/scripts/check-clang.sh"
# The debugger's tests under the thread checker.
step tsan "$here/scripts/check-tsan.sh"
# The IDE itself, from that build, on Xvfb through Qt's X11 plugin, driven by real keys.
step tsan-ide "$here/scripts/check-tsan-ide.sh"
# Every test under ASan+UBSan, then each fuzz target for a short run.
step asan "$here/scripts/check-asan.sh"
step fuzz "$here/scripts/fuzz.sh" 15
