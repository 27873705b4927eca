#!/usr/bin/env bash
# Fails when a source file includes a header of a folder above its own:
# includes run app -> demo (the made-up shops) -> features (members, sales,
# reports, admin, reminders) -> ui -> data -> util. Usage: include_layers.sh SOURCE_ROOT
set -euo pipefail
cd "$1"
folders=(util data ui members sales reports admin reminders demo app)
files=()
for folder in "${folders[@]}"; do
  for file in "$folder"/*.h "$folder"/*.cpp; do
    [[ -e "$file" ]] && files+=("$file")
  done
done
grep -HnE '^[[:space:]]*#[[:space:]]*include[[:space:]]+"[a-z_]+/' "${files[@]}" | awk -F: '
  function rank(folder) {
    if (folder == "util") return 0
    if (folder == "data") return 1
    if (folder == "ui") return 2
    if (folder ~ /^(members|sales|reports|admin|reminders)$/) return 3
    if (folder == "demo") return 4
    if (folder == "app") return 5
    return -1
  }
  {
    split($1, path, "/")
    text = substr($0, length($1) + length($2) + 3)
    match(text, /"[a-z_]+\//)
    included = substr(text, RSTART + 1, RLENGTH - 2)
    if (rank(included) > rank(path[1])) {
      print $1 ":" $2 " includes " included "/ from below: " text
      bad = 1
    }
  }
  END { exit bad }'
