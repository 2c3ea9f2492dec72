#!/usr/bin/env bash
# Compares the batch tool's outputs of a given commit with those of the work tree, byte for
# byte, on every sample project of tests/corpus: the message pane (stdout), the exit status,
# the VHDL file, the listing and a clock trace. Use it to show that a refactoring or a speed-up
# changes nothing observable.
#
#   scripts/batch-golden.sh [REV]
#
# REV defaults to the merge-base of HEAD and main: the commit the branch started from (on main
# itself that is HEAD, so the work tree's uncommitted changes are compared with it). The tool
# of REV is built in a temporary git worktree under /tmp (only the tvr-batch target, through
# ccache), the work tree's tool in $TVR_BUILD (default build/). Both run on the work tree's
# corpus. Prints each file and output that differs with a short diff; exit 1 on any
# difference, 0 when everything is equal. TVR_GOLDEN_CLOCKS sets the trace length (5000).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${TVR_BUILD:-$here/build}
clocks=${TVR_GOLDEN_CLOCKS:-5000}
jobs=4

rev=${1:-$(git -C "$here" merge-base HEAD main)}
commit=$(git -C "$here" rev-parse --verify "$rev^{commit}")

# shellcheck source=rev-tree.sh
. "$here/scripts/rev-tree.sh"
rev_tree tvr-golden

configure() {  # source dir, build dir
  cmake -S "$1" -B "$2" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTVR_WERROR=ON \
        -DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DTVR_BUILD_GUI=OFF -DTVR_BUILD_BENCH=OFF >/dev/null
}

echo "batch-golden: building tvr-batch at ${commit:0:12}"
git -C "$here" worktree add --detach "$tree" "$commit" >/dev/null 2>&1
# Paths relative to the tree, so the two trees share ccache entries.
export CCACHE_BASEDIR="$tree" CCACHE_NOHASHDIR=1
configure "$tree" "$tmp/build"
cmake --build "$tmp/build" -j "$jobs" --target tvr-batch >"$tmp/build.log" 2>&1 || {
  tail -30 "$tmp/build.log"; echo "batch-golden: build at $rev failed"; exit 2; }

echo "batch-golden: building the work tree's tvr-batch"
export CCACHE_BASEDIR="$here"
[ -f "$build/CMakeCache.txt" ] || configure "$here" "$build"
cmake --build "$build" -j "$jobs" --target tvr-batch >"$tmp/build-new.log" 2>&1 || {
  tail -30 "$tmp/build-new.log"; echo "batch-golden: build of the work tree failed"; exit 2; }

# Runs one tool on one project into a folder: stdout split at the end of the message pane
# into .pane and .trace, the exit status, the VHDL and the listing.
run_one() {  # tool, project, out dir
  local name out
  name=$(basename "$2" .tvr)
  out="$3/$name"
  set +e
  "$1" "$2" --vhdl "$out.vhd" --listing "$out.lst" --trace "$clocks" >"$out.stdout" 2>"$out.stderr"
  echo $? >"$out.status"
  set -e
  awk -v pane="$out.pane" -v trace="$out.trace" \
      'done { print > trace; next } { print > pane } /^Отладка ждёт умелого руководства\.\.\.$/ { done = 1 }' \
      "$out.stdout"
  touch "$out.pane" "$out.trace" "$out.vhd" "$out.lst"
}
export -f run_one
export clocks

mkdir -p "$tmp/old" "$tmp/new"
shopt -s nullglob
projects=("$here"/tests/corpus/*.tvr)
[ ${#projects[@]} -gt 0 ] || { echo "batch-golden: no projects in tests/corpus"; exit 2; }
echo "batch-golden: running ${#projects[@]} projects, $clocks clocks each"
for p in "${projects[@]}"; do
  printf '%s\0%s\0%s\0' "$tmp/build/tests/tvr-batch" "$p" "$tmp/old"
  printf '%s\0%s\0%s\0' "$build/tests/tvr-batch" "$p" "$tmp/new"
done | xargs -0 -n 3 -P "$jobs" bash -c 'run_one "$@"' _

differ=0
for p in "${projects[@]}"; do
  name=$(basename "$p" .tvr)
  for kind in status pane vhd lst trace stderr; do
    a="$tmp/old/$name.$kind" b="$tmp/new/$name.$kind"
    if ! cmp -s "$a" "$b"; then
      differ=$((differ + 1))
      echo "DIFFERS: $name.tvr $kind"
      { diff -u --label "$rev" --label "work tree" "$a" "$b" || true; } | sed -n "3,14p" | cut -c1-160
    fi
  done
done
if [ "$differ" -ne 0 ]; then
  echo "batch-golden: $differ outputs differ"
  exit 1
fi
echo "batch-golden: all outputs of ${#projects[@]} projects equal"
