#!/usr/bin/env bash
# Multi-counter soak: 4 counter processes on one SQLite shop, then 8 on one
# PostgreSQL database (a throwaway server from scripts/pg-test-server.sh), each
# posting sales, recharges, redemptions and undos at full speed for random
# members for SECONDS. Afterwards the shop must hold every posting a counter
# saw committed, serial numbers unique and without gaps per day and kind,
# balances and points equal to their history, and pass the data check.
#
#   scripts/soak-counters.sh SECONDS [sqlite|postgres]...
#
# Prints the postings per kind, the refusals and failures, and the problems
# found; the exit code is 1 when anything failed or broke. BUILD_DIR picks
# the build (build/).
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-}"
[[ "$seconds" =~ ^[0-9]+$ ]] && [ "$seconds" -gt 0 ] || { echo "usage: $0 SECONDS [sqlite|postgres]..." >&2; exit 2; }
shift
backends=(sqlite postgres)
[ $# -gt 0 ] && backends=("$@")
build="${BUILD_DIR:-$PWD/build}"
driver="$build/tests/soak/soak_driver"
[ -x "$driver" ] || cmake --build "$build" --target soak_driver >/dev/null

work="$(mktemp -d /tmp/vipdesk-soak-counters.XXXXXX)"
cp "$driver" "$work/" # a rebuild during a long run does not pull it away
driver="$work/soak_driver"
pgdir=""
cleanup() {
  [ -n "$pgdir" ] && bash scripts/pg-test-server.sh stop "$pgdir"
  return 0
}
trap cleanup EXIT
status=0

# run NAME COUNTERS DB-ARGS...: one soak on one database.
run() {
  local name="$1" counters="$2"
  shift 2
  "$driver" setup "$@" 2>"$work/$name.setup.err" || { cat "$work/$name.setup.err" >&2; exit 1; }
  local pids=()
  for ((c = 1; c <= counters; c++)); do
    "$driver" post --seed "$RANDOM$c" --seconds "$seconds" "$@" >"$work/$name.$c" 2>"$work/$name.$c.err" &
    pids+=($!)
  done
  for pid in "${pids[@]}"; do wait "$pid" || true; done
  local acks=()
  for ((c = 1; c <= counters; c++)); do acks+=(--acknowledged "$work/$name.$c"); done
  local check
  check="$("$driver" check "${acks[@]}" "$@" 2>&1)" || true
  # The counts of every counter, summed.
  local totals
  totals="$(cat "$work/$name".[0-9]* | awk -F'[ =]' '/^# sales=/ {
      for (i = 2; i < NF; i += 2) sum[$i] += $(i + 1)
      lines++
    } END {
      printf "sales %d, recharges %d, redemptions %d, undos %d, form changes %d; refused %d, failed %d; finished %d",
        sum["sales"], sum["recharges"], sum["redemptions"], sum["undos"], sum["forms"], sum["refused"],
        sum["failed"], lines
    }')"
  echo "$name, $counters counters, $seconds s: $totals"
  echo "  check: $(echo "$check" | tail -1 | sed 's/^# //')"
  local problems
  problems="$(echo "$check" | grep -v '^#' || true)"
  if [ -n "$problems" ]; then
    echo "$problems" | head -20 | sed 's/^/  /'
    status=1
  fi
  if ! echo "$totals" | grep -q "failed 0; finished $counters\$"; then
    cat "$work/$name".*.err | sort | uniq -c | sort -rn | head -5 | sed 's/^/  /'
    status=1
  fi
}

for backend in "${backends[@]}"; do
  case "$backend" in
  sqlite)
    mkdir -p "$work/shop/syslib"
    run SQLite 4 --sqlite "$work/shop/syslib"
    ;;
  postgres)
    # Outside the private work folder: the server runs as another user.
    pgdir="$(mktemp -u /tmp/vipdesk-soak-pg.XXXXXX)"
    spec="$(bash scripts/pg-test-server.sh start "$pgdir" | sed -n "s/^export VIPDESK_TEST_PG='\(.*\)'$/\1/p")"
    run PostgreSQL 8 --postgres "$spec"
    bash scripts/pg-test-server.sh stop "$pgdir"
    pgdir=""
    ;;
  *)
    echo "unknown backend $backend" >&2
    exit 2
    ;;
  esac
done

if [ "$status" -eq 0 ]; then
  rm -rf "$work"
else
  echo "kept: $work" >&2
fi
exit "$status"
