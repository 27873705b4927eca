#!/usr/bin/env bash
# Fails when a screen or feature asks which database backend it runs on: the
# differences between SQLite and PostgreSQL stay in data/ (the dialect, the
# catalogue functions), and features ask for a capability by name.
# Usage: backend_branches.sh SOURCE_ROOT
set -euo pipefail
cd "$1"
files=()
for folder in ui members sales reports admin reminders demo; do
  for file in "$folder"/*.h "$folder"/*.cpp; do
    [[ -e "$file" ]] && files+=("$file")
  done
done
if grep -HnE '\bisSqlite[[:space:]]*\(|\bBackend::|\bbackend[[:space:]]*\(\)' "${files[@]}"; then
  echo "these lines branch on the backend; ask the data module for the capability instead"
  exit 1
fi
