#!/usr/bin/env bash
# Fails when a static library uses anything that Qt's GUI or widget modules
# define: usage: no_gui_symbols.sh NM ARCHIVE... -- QT_LIBRARY...
set -euo pipefail
nm_tool="$1"
shift
archives=()
while [[ $# -gt 0 && "$1" != "--" ]]; do
  archives+=("$1")
  shift
done
shift
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
for lib in "$@"; do
  "$nm_tool" -D --defined-only "$lib" | awk 'NF >= 3 { sub(/@.*/, "", $3); print $3 }'
done | sort -u >"$work/gui"
status=0
for archive in "${archives[@]}"; do
  "$nm_tool" -u "$archive" 2>/dev/null | awk '{ print $NF }' | sort -u >"$work/used"
  comm -12 "$work/used" "$work/gui" >"$work/hits"
  if [[ -s "$work/hits" ]]; then
    echo "$(basename "$archive") uses GUI or widget symbols:"
    head -n 20 "$work/hits" | sed 's/^/  /'
    status=1
  fi
done
exit $status
