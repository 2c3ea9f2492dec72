#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need (only those missing), then
# configures and builds build/: GCC, Release (-O3) with warnings as errors, the one build of
# the IDE, the tests and the benchmarks (the optimiser's flow analysis warns about things a
# lower level never sees). Used by both set-up commands of the README and by CI.
#
#   scripts/setup.sh                  everything
#   scripts/setup.sh TARGET...        only these targets and what they need (run-ide.sh: the IDE)
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${TVR_BUILD:-$here/build}

packages=(cmake ninja-build ccache g++ clang qt6-base-dev qt6-base-dev-tools libgl-dev
          libgtest-dev libgmock-dev libbenchmark-dev libtsan2 ghdl yosys xvfb xauth xdotool fonts-liberation2
          qt6-translations-l10n cppcheck)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update -q
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -q "${missing[@]}"
fi

source "$here/scripts/common.sh"
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTVR_WERROR=ON "${tvr_launcher[@]}" > /dev/null
targets=()
[ $# -gt 0 ] && targets=(--target "$@")
cmake --build "$build" -j "$(tvr_jobs)" "${targets[@]}"
