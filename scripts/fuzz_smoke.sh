#!/usr/bin/env bash
# Runs every fuzz target for a bounded time on a copy of its seed corpus.
set -euo pipefail
build=$1
seconds=$2
root=$(cd "$(dirname "$0")/.." && pwd)
status=0
for target in "$build"/fuzz/fuzz_*; do
  [ -x "$target" ] || continue
  name=$(basename "$target"); name=${name#fuzz_}
  work=$(mktemp -d)
  [ -d "$root/fuzz/corpus/$name" ] && cp -r "$root/fuzz/corpus/$name/." "$work/"
  echo "== $name: ${seconds}s"
  if ! "$target" -max_total_time="$seconds" -max_len=65536 -rss_limit_mb=2048 -artifact_prefix="$build/$name-" "$work" \
      > "$build/$name.log" 2>&1; then
    echo "fuzz target $name failed; see $build/$name.log"; tail -n 30 "$build/$name.log"; status=1
  fi
  rm -rf "$work"
done
exit $status
