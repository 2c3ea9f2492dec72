#!/usr/bin/env bash
# Set-up, build, and start the IDE.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
"$here/scripts/setup.sh"
exec "${TVR_BUILD:-$here/build}/tovrein" "$@"
