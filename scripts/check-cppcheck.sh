#!/usr/bin/env bash
# cppcheck on every product unit (every .cpp of every top folder but tests/, bench/, fuzz/,
# scripts/ and build trees), with the headers they include from the checkout: warnings,
# performance, portability and style. A finding fails the run; what is not a fault is named in
# scripts/cppcheck.supp with its reason, and a suppression that matches nothing fails it too.
# The results are kept in the build tree (cppcheck/), so that a second run checks only the
# units whose text changed.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${TVR_BUILD:-$here/build}
source "$here/scripts/common.sh"
cd "$here"

units=()
for d in */; do
  d=${d%/}
  case $d in tests | bench | fuzz | scripts) continue ;; esac
  [ -e "$d/CMakeCache.txt" ] && continue  # a build tree (moc output)
  while IFS= read -r -d '' f; do units+=("$f"); done < <(find "$d" -name '*.cpp' -print0 | sort -z)
done
if [ ${#units[@]} -eq 0 ]; then
  echo "check-cppcheck: no product units found" >&2
  exit 1
fi

mkdir -p "$build/cppcheck"
# information: the unmatched suppressions. The standard library is cppcheck's own model of it,
# not the system's headers, and Qt's headers are not read either.
cppcheck -q --error-exitcode=1 -j "$(tvr_jobs)" --cppcheck-build-dir="$build/cppcheck" \
         --std=c++20 --language=c++ -I . \
         --enable=warning,performance,portability,style,information \
         --suppressions-list=scripts/cppcheck.supp "${units[@]}"
echo "cppcheck: ${#units[@]} units, no findings"
