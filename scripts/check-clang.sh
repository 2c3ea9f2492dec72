#!/usr/bin/env bash
# Compiles every unit with Clang and warnings as errors (the compile-time CP1251 literal must
# work there as well as with GCC), then links and runs the ui tests. Clang's warnings come from
# its front end, whatever the optimisation, so the units are compiled at -O0 (with NDEBUG, as
# in Release) and only test_ui is linked: the GCC build links and runs everything optimised.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${TVR_CLANG_BUILD:-$here/build-clang}
source "$here/scripts/common.sh"
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Release -DTVR_WERROR=ON \
      "-DCMAKE_CXX_FLAGS_RELEASE=-O0 -DNDEBUG" -DTVR_PCH=OFF "${tvr_launcher[@]}" > /dev/null
# Every object file of the tree (forms, tests, tools, benchmarks, the fuzz drivers) and test_ui.
mapfile -t objects < <(cmake --build "$build" -- -t targets all | sed -n 's/^\(.*\.o\): CXX_COMPILER.*/\1/p')
cmake --build "$build" -j "$(tvr_jobs)" --target test_ui "${objects[@]}"
"$build/tests/test_ui" --gtest_brief=1
