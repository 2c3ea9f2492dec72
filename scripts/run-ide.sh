#!/usr/bin/env bash
# Set-up, build what the IDE needs (and the batch tool, which shares its libraries), and start
# the IDE. The tests and the benchmarks are built by scripts/run-tests.sh.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
"$here/scripts/setup.sh" tovrein tvr-batch
exec "${TVR_BUILD:-$here/build}/tovrein" "$@"
