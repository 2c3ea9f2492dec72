#!/usr/bin/env bash
# Set-up, build, run every test headless and cppcheck; then the same tree under Clang, the
# thread checker, ASan+UBSan and the fuzzers. Each step prints the seconds it took, wall and CPU.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${TVR_BUILD:-$here/build}
start=$SECONDS
step() {  # name, command...
  local name=$1 t=$SECONDS cpu
  shift
  cpu=$(awk '{ print $14 + $15 + $16 + $17 }' /proc/$$/stat)
  "$@"
  cpu=$(( ($(awk '{ print $14 + $15 + $16 + $17 }' /proc/$$/stat) - cpu) / $(getconf CLK_TCK) ))
  echo "step $name: $((SECONDS - t)) s, cpu $cpu s (total $((SECONDS - start)) s)"
}
# The plain build and the sanitizers' build run the same designs in GHDL: its answers are kept
# for this run (tests/vhdl/ghdl_runner.h), and the second build's tests take them.
export TVR_GHDL_CACHE=${TVR_GHDL_CACHE:-$(mktemp -d "${TMPDIR:-/tmp}/tvr-ghdl.XXXXXX")}
trap 'rm -rf "$TVR_GHDL_CACHE"' EXIT
# Packages, and build/ (GCC Release, warnings as errors): the IDE, tests and benchmarks.
step setup "$here/scripts/setup.sh"
step tests env QT_QPA_PLATFORM=offscreen ctest --test-dir "$build" --output-on-failure -j "$(nproc)"
# cppcheck on every product unit: a finding not named in scripts/cppcheck.supp fails the run.
step cppcheck "$here/scripts/check-cppcheck.sh"
# Every unit compiles with Clang, warnings as errors; the ui tests run.
step clang "$here/scripts/check-clang.sh"
# The debugger's tests under the thread checker.
step tsan "$here/scripts/check-tsan.sh"
# The IDE itself, from that build, on Xvfb through Qt's X11 plugin, driven by real keys.
step tsan-ide "$here/scripts/check-tsan-ide.sh"
# Every test under ASan+UBSan, with the assertions on, then each fuzz target for a short run.
step asan "$here/scripts/check-asan.sh"
step fuzz "$here/scripts/fuzz.sh" 15
