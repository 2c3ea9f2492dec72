#!/usr/bin/env bash
# Keeps the benchmark figures of a revision and of the work tree, and compares them: builds
# REV's benchmark programs in a temporary git worktree under /tmp (through ccache, as
# batch-golden.sh builds its tool) and the work tree's in $TVR_BUILD (default build/), runs
# each chosen program of both back to back, pinned to one core, with Google Benchmark's JSON
# output, and prints per benchmark and counter the two figures and their ratio (work tree /
# REV). A benchmark that failed or was skipped (SkipWithError), or is missing because its
# program failed, shows as FAILED, never as a figure.
#
#   scripts/bench-compare.sh [REV [PROGRAM[=FILTER] ...]]
#   scripts/bench-compare.sh --compare A B     # two kept folders of figures, nothing run
#
# REV defaults to the merge-base of HEAD and main. PROGRAM is one of bench/'s programs
# (model_bench, debugger_bench, ...) and FILTER its --benchmark_filter (a regex; a leading "-"
# leaves the matches out). Without programs, TVR_BENCH chooses them (default below: the model
# without GHDL and the debugger's runs in the window, some six minutes of runs in all).
# The figures stay in $TVR_BUILD/bench-figures/<commit>/<program>.<round>.json (the work
# tree's under its HEAD's commit, with "-dirty" when it has uncommitted changes), each beside
# the program's output (.log) and exit status (.status); --compare takes two folder names.
#   TVR_BENCH_CORE    the core both run on (6)
#   TVR_BENCH_ROUNDS  rounds of both (3); REV runs first in odd rounds, the work tree in even
#                     ones, so that a drift of the machine falls on both; the medians of the
#                     rounds are compared. A figure can differ by half between two processes of
#                     one binary (the reference model's rate in model_bench does), so one round
#                     tells little.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${TVR_BUILD:-$here/build}
figures=$build/bench-figures
core=${TVR_BENCH_CORE:-6}
rounds=${TVR_BENCH_ROUNDS:-3}
default_set="model_bench=-BM_ModelVersusGhdl debugger_bench=BM_Run"
jobs=4

command -v jq >/dev/null || {
  echo "bench-compare: installing jq"
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -q jq >/dev/null
}

# The figures of one program's rounds, read as lines {"status": exit status, "doc": JSON output}:
# lines "benchmark<TAB>counter<TAB>median" in the order of the benchmarks, or
# "benchmark<TAB>FAILED<TAB>why" when a round failed or skipped it, or its program ended before it.
figures_of() {
  jq -rs '
    def failed: (.error_occurred == true) or ((.skipped // false) != false);
    def median: sort | if length % 2 == 1 then .[(length - 1) / 2] else (.[length / 2 - 1] + .[length / 2]) / 2 end;
    . as $rounds
    | [$rounds[].doc.benchmarks[] | select(.run_type != "aggregate")] as $all
    | reduce ($all[] | .name) as $n ([]; if index([$n]) then . else . + [$n] end)
    | .[] as $b
    | [$all[] | select(.name == $b)] as $runs
    | ([$rounds[] | select(.status != "0" and ([.doc.benchmarks[].name] | index([$b]) | not)) | .status]
       | first) as $ended
    | if any($runs[]; failed) then
        [$b, "FAILED", ([$runs[] | select(failed) | .error_message // .skip_message // "skipped"] | first)]
      elif $ended != null then
        [$b, "FAILED", "a round of its program ended before it (exit status " + $ended + ")"]
      else
        $runs[0].time_unit as $u
        | ($runs[0] | to_entries[] | select(.value | type == "number") | .key
           | select(IN("family_index", "per_family_instance_index", "repetitions", "repetition_index", "threads",
                       "iterations") | not)) as $k
        | [$b, (if $k == "real_time" or $k == "cpu_time" then $k + " " + $u else $k end),
           ([$runs[] | .[$k] | numbers] | median | tostring)]
      end
    | @tsv' 2>/dev/null
}

# A side's exit status (0 when every round exited 0; "build failed", "not run") and the file of
# its figures.
side() {  # folder, program
  local dir=$1 prog=$2 status=0 f st
  [ -f "$dir/$prog.status" ] && status=$(cat "$dir/$prog.status")  # it did not build
  for f in "$dir/$prog".*.status; do
    [ -f "$f" ] || { [ "$status" != 0 ] || status="not run"; break; }
    st=$(cat "$f")
    [ "$st" = 0 ] || [ "$status" != 0 ] || status=$st
  done
  for f in "$dir/$prog".*.status; do
    [ -f "$f" ] || break
    st=$(cat "$f")
    # A round whose output is cut or missing gave no benchmark.
    if jq -e .benchmarks "${f%.status}.json" >/dev/null 2>&1; then
      jq -c --arg s "$st" '{status: $s, doc: .}' "${f%.status}.json"
    else
      jq -nc --arg s "$st" '{status: $s, doc: {benchmarks: []}}'
    fi
  done | figures_of >"$dir/$prog.tsv" || true
  printf '%s\t%s\n' "$status" "$dir/$prog.tsv"
}

compare() {  # folder A, folder B, programs...
  local a=$1 b=$2
  shift 2
  printf '%-58s %14s %14s %8s\n' "benchmark / counter" "$(basename "$a")" "$(basename "$b")" "ratio"
  for prog in "$@"; do
    IFS=$'\t' read -r sa fa < <(side "$a" "$prog")
    IFS=$'\t' read -r sb fb < <(side "$b" "$prog")
    echo "== $prog (exit status: $sa / $sb)"
    { sed 's/^/1\t/' "$fa"; sed 's/^/2\t/' "$fb"; } |
    awk -F'\t' -v sa="$sa" -v sb="$sb" -v na="$(basename "$a")" -v nb="$(basename "$b")" '
      {
        if (!($2 in seen)) { seen[$2] = 1; order[++n] = $2 }
        if ($3 == "FAILED") { failed[$1, $2] = $4; next }
        key = $2 SUBSEP $3
        if (!(key in seenc)) { seenc[key] = 1; counters[$2] = counters[$2] SUBSEP $3 }
        v[$1, key] = $4
      }
      # A figure, "-" where a program that ran has no such benchmark, FAILED otherwise.
      function cell(s, b, c) {
        if ((s, b) in failed) return "FAILED"
        if ((s, b SUBSEP c) in v) return sprintf("%.4g", v[s, b SUBSEP c])
        return (s == 1 ? sa : sb) == "0" ? "-" : "FAILED"
      }
      END {
        for (i = 1; i <= n; i++) {
          b = order[i]
          print b
          for (s = 1; s <= 2; s++)
            if ((s, b) in failed) printf "  FAILED in %s: %s\n", s == 1 ? na : nb, failed[s, b]
          k = split(substr(counters[b], 2), list, SUBSEP)
          for (j = 1; j <= k; j++) {
            c = list[j]
            x = cell(1, b, c); y = cell(2, b, c)
            r = ""
            if (x != "FAILED" && x != "-" && y != "FAILED" && y != "-" && v[1, b SUBSEP c] != 0)
              r = sprintf("%.3f", v[2, b SUBSEP c] / v[1, b SUBSEP c])
            printf "  %-56s %14s %14s %8s\n", c, x, y, r
          }
        }
        if (n == 0) print "  FAILED: no figures on either side"
      }'
  done
}

if [ "${1:-}" = "--compare" ]; then
  [ $# -eq 3 ] || { echo "usage: $0 --compare A B"; exit 2; }
  a=$figures/$2 b=$figures/$3
  mapfile -t progs < <(ls "$a" "$b" 2>/dev/null | sed -nE 's/^([^.]*)\..*(json|status)$/\1/p' | sort -u)
  [ ${#progs[@]} -gt 0 ] || { echo "bench-compare: no figures in $a or $b"; exit 2; }
  compare "$a" "$b" "${progs[@]}"
  exit 0
fi

rev=${1:-$(git -C "$here" merge-base HEAD main)}
shift || true
commit=$(git -C "$here" rev-parse --verify "$rev^{commit}")
specs=("$@")
[ ${#specs[@]} -gt 0 ] || read -r -a specs <<<"${TVR_BENCH:-$default_set}"
progs=() filters=() gui=OFF
for s in "${specs[@]}"; do
  progs+=("${s%%=*}")
  if [[ $s == *=* ]]; then filters+=("${s#*=}"); else filters+=(""); fi
  [ -f "$here/bench/gui/${s%%=*}.cpp" ] && gui=ON
done

old=$figures/${commit:0:12}
head=$(git -C "$here" rev-parse HEAD)
new=$figures/${head:0:12}
[ -z "$(git -C "$here" status --porcelain --untracked-files=no)" ] || new=$new-dirty
[ "$old" != "$new" ] || new=$new-tree
mkdir -p "$old" "$new"
for p in "${progs[@]}"; do rm -f "$old/$p".* "$new/$p".*; done

# shellcheck source=rev-tree.sh
. "$here/scripts/rev-tree.sh"
rev_tree tvr-bench

configure() {  # source dir, build dir
  cmake -S "$1" -B "$2" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTVR_WERROR=ON \
        -DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DTVR_BUILD_GUI="$gui" -DTVR_BUILD_TESTS=OFF >/dev/null
}
# Builds each program alone, so that one that REV lacks does not stop the others; a program
# that does not build has the status "build failed".
build_progs() {  # build dir, figures dir, log
  # The block-RAM stand-ins, for the programs that run GHDL (where the build has them).
  cmake --build "$1" --target ghdl_stand_ins >>"$3" 2>&1 || true
  for p in "${progs[@]}"; do
    cmake --build "$1" -j "$jobs" --target "$p" >>"$3" 2>&1 ||
      { echo "build failed" >"$2/$p.status"; echo "bench-compare: $p does not build (see the log)"; }
  done
}

echo "bench-compare: building ${progs[*]} at ${commit:0:12}"
git -C "$here" worktree add --detach "$tree" "$commit" >/dev/null 2>&1
# Paths relative to the tree, so the two trees share ccache entries.
export CCACHE_BASEDIR="$tree" CCACHE_NOHASHDIR=1 CCACHE_SLOPPINESS=pch_defines,time_macros
configure "$tree" "$tmp/build"
build_progs "$tmp/build" "$old" "$tmp/build.log"

echo "bench-compare: building the work tree's ${progs[*]}"
export CCACHE_BASEDIR="$here"
[ -f "$build/CMakeCache.txt" ] || configure "$here" "$build"
build_progs "$build" "$new" "$tmp/build-new.log"

run() {  # binary, filter, figures dir, program, round
  local out=$3/$4.$5
  [ -f "$3/$4.status" ] && return 0  # it did not build
  local args=(--benchmark_out="$out.json" --benchmark_out_format=json)
  [ -z "$2" ] || args+=(--benchmark_filter="$2")
  set +e
  (cd "$(dirname "$1")" && QT_QPA_PLATFORM=offscreen taskset -c "$core" "$1" "${args[@]}") >"$out.log" 2>&1
  echo $? >"$out.status"
  set -e
}

for i in "${!progs[@]}"; do
  p=${progs[$i]}
  for ((r = 1; r <= rounds; r++)); do
    echo "bench-compare: running $p${filters[$i]:+ (${filters[$i]})} on core $core, round $r of $rounds"
    if ((r % 2 == 1)); then
      run "$tmp/build/bench/$p" "${filters[$i]}" "$old" "$p" "$r"
      run "$build/bench/$p" "${filters[$i]}" "$new" "$p" "$r"
    else
      run "$build/bench/$p" "${filters[$i]}" "$new" "$p" "$r"
      run "$tmp/build/bench/$p" "${filters[$i]}" "$old" "$p" "$r"
    fi
  done
done
echo
compare "$old" "$new" "${progs[@]}"
