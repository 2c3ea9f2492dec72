#!/usr/bin/env bash
# The test command's sanitizer checks: every test built with AddressSanitizer and
# UndefinedBehaviorSanitizer, then each fuzz target for 15 seconds. Each has its own build
# folder; ccache keeps rebuilds short.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
"$here/scripts/check-asan.sh"
"$here/scripts/fuzz.sh" 15
