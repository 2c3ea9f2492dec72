#!/usr/bin/env bash
# Builds the plain library and its ui tests with Clang: the compile-time CP1251 literal
# must work there as well as with GCC.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${TVR_CLANG_BUILD:-$here/build-clang}
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Release -DTVR_BUILD_GUI=OFF \
      -DTVR_BUILD_BENCH=OFF -DTVR_WERROR=ON > /dev/null
cmake --build "$build" -j "$(nproc)" --target tvr_plain test_ui
"$build/tests/test_ui" --gtest_brief=1
