#!/usr/bin/env bash
# Builds adintro (and adintro-capture) if needed and plays it, passing the arguments on.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
"$here/scripts/setup.sh" run build >&2
exec "$here/build/adintro" "$@"
