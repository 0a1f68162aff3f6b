#!/usr/bin/env bash
# Opens the desktop program on the sample scan, or runs the headless demonstration without a display.
set -euo pipefail
build=$1
sample=$2
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  exec "$build/oreval" -t 3 -f "$(realpath "$sample")"
fi
echo "No display found (neither DISPLAY nor WAYLAND_DISPLAY is set): running the headless demonstration instead."
"$build/oreval-batch" demo "$sample" --out "$build/demo"
