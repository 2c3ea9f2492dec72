#!/usr/bin/env bash
# Builds everything with Clang as Release with warnings as errors (the compile-time CP1251
# literal must work there as well as with GCC), and runs the ui tests.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${TVR_CLANG_BUILD:-$here/build-clang}
launcher=()
# Paths relative to the checkout, so that another clone of it finds the same cache entries.
command -v ccache > /dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache) && export CCACHE_BASEDIR=$here
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Release -DTVR_WERROR=ON \
      "${launcher[@]}" > /dev/null
cmake --build "$build" -j "$(nproc)"
"$build/tests/test_ui" --gtest_brief=1
