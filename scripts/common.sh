# Sourced by the build scripts (not run): the jobs a build runs at once, and the compiler
# launcher. Expects $here, the checkout.

# One job a core, and no more jobs than the memory holds at a gigabyte each (the heaviest unit,
# a window test at -O3, peaks near 0.6 GB; a sanitizer's link of a test program about as
# much). TVR_JOBS overrides it.
tvr_jobs() {
  if [ -n "${TVR_JOBS:-}" ]; then
    echo "$TVR_JOBS"
    return
  fi
  local jobs gb
  jobs=$(nproc)
  gb=$(awk '/^MemAvailable:/ { print int($2 / 1048576) }' /proc/meminfo 2> /dev/null || true)
  if [ -n "$gb" ] && [ "$gb" -ge 1 ] && [ "$gb" -lt "$jobs" ]; then jobs=$gb; fi
  echo "$jobs"
}

# ccache when it is installed, with paths relative to the checkout, so that another clone of
# it finds the same cache entries; the sloppiness lets ccache keep the units compiled with a
# precompiled header.
tvr_launcher=()
if command -v ccache > /dev/null; then
  tvr_launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  export CCACHE_BASEDIR=$here CCACHE_SLOPPINESS=pch_defines,time_macros
fi
