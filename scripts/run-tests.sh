#!/usr/bin/env bash
# Set-up, build, and run every test headless.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${TVR_BUILD:-$here/build}
"$here/scripts/setup.sh"
# The CP1251 literal helper must build with Clang too.
"$here/scripts/check-clang.sh"
# Everything built as Release with warnings as errors.
"$here/scripts/check-release.sh"
# The debugger's tests under the thread checker.
"$here/scripts/check-tsan.sh"
# Every test under ASan+UBSan, and each fuzz target for a short run.
"$here/scripts/check-sanitizers.sh"
export QT_QPA_PLATFORM=offscreen
cd "$build"
ctest --output-on-failure -j "$(nproc)"
