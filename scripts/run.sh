#!/usr/bin/env bash
# Opens the desktop program on the sample scan, or runs the headless demonstration without a display.
set -euo pipefail
build=$1
sample=$2
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  # Settings and the last fit live in the build tree, so a run leaves the source tree clean.
  mkdir -p "$build/home"
  exec "$build/oreval" -d "$(realpath "$build/home")" -t 3 -f "$(realpath "$sample")"
fi
echo "No display found (neither DISPLAY nor WAYLAND_DISPLAY is set): running the headless demonstration instead."
"$build/oreval-batch" demo "$sample" --out "$build/demo"
