#!/usr/bin/env bash
# Fails when an #include crosses the layering of ARCHITECTURE.md: each folder may include only the
# folders below it, and only the desktop program, its page library and the page export program include Qt.
set -euo pipefail
cd "$(dirname "$0")/.."

plain="core scanio fit display treatment analysis"
# What each part may include (besides itself); ui/qpainter_surface.* is the page library page_qt.
declare -A allowed=(
  [core]=""
  [scanio]="core"
  [fit]="core"
  [display]="core fit"
  [treatment]="core fit"
  [analysis]="core fit scanio display treatment"
  [page_qt]="core display"
  [ui]="$plain page_qt"
  [app]="$plain page_qt ui"
  [cli]="$plain"
  [cli_qt]="core display page_qt"
  [bench]="$plain"
  [fuzz]="$plain"
  [python]="$plain"
  [tests]="$plain bench"
  [tests_ui]="$plain bench page_qt ui"
)
qt_parts=" page_qt ui app cli_qt tests_ui "
qt_include='^[[:space:]]*#[[:space:]]*include[[:space:]]*<((Q[A-Za-z]*|qt[a-z]*/)[^>]*)>'

part_of() {
  case "$1" in
    ui/qpainter_surface.*) echo page_qt ;;
    cli/qt/*) echo cli_qt ;;
    tests/ui/*) echo tests_ui ;;
    *) echo "${1%%/*}" ;;
  esac
}

failures=0
while IFS= read -r file; do
  from=$(part_of "$file")
  [ -n "${allowed[$from]+set}" ] || continue
  while IFS=: read -r line text; do
    if [[ $text =~ ^[[:space:]]*#[[:space:]]*include[[:space:]]*\"([^\"]+)\" ]]; then
      target=${BASH_REMATCH[1]}
      [[ $target == */* ]] || continue  # a header beside the file
      to=$(part_of "$target")
      [[ $to == tests_ui ]] && to=tests
      if [[ $to != "$from" && $to != tests && " ${allowed[$from]} " != *" $to "* ]]; then
        echo "$file:$line: $from may not include $target (allowed: ${allowed[$from]:-nothing else})"
        failures=$((failures + 1))
      fi
    elif [[ $text =~ $qt_include ]]; then
      if [[ $qt_parts != *" $from "* ]]; then
        echo "$file:$line: $from may not include Qt (${BASH_REMATCH[1]})"
        failures=$((failures + 1))
      fi
    fi
  done < <(grep -n '#[[:space:]]*include' "$file" || true)
done < <(git ls-files '*.cpp' '*.h')

if [ "$failures" -gt 0 ]; then
  echo "check_layering: $failures include(s) cross the layering of ARCHITECTURE.md"
  exit 1
fi
echo "check_layering: includes follow the layering of ARCHITECTURE.md"
