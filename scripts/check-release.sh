#!/usr/bin/env bash
# The Release build (-O3) of everything with warnings as errors: the optimiser's flow
# analysis warns about things the set-up build never sees.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${TVR_RELEASE_BUILD:-$here/build-release}
launcher=()
# Paths relative to the checkout, so that another clone of it finds the same cache entries.
command -v ccache > /dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache) && export CCACHE_BASEDIR=$here
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTVR_WERROR=ON "${launcher[@]}" > /dev/null
cmake --build "$build" -j "$(nproc)"
