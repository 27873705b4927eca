#!/usr/bin/env bash
# Server-fault soak: 8 counters post sales, recharges, redemptions and undos
# to one PostgreSQL database (a throwaway server of scripts/pg-test-server.sh)
# while the server goes wrong FAULTS times, 5.5 to 7 seconds apart: it ends one
# counter's session or all of them, restarts (fast, or at once as in a crash),
# crashes because one of its processes was killed, or stays down for a few
# seconds. Afterwards every posting a counter saw committed must be stored
# once and none that failed stored at all, every counter must have posted
# again within 5 s of the server being back, and the shop must pass the data
# check (vipdesk --verify).
#
#   scripts/soak-server-faults.sh FAULTS
#   scripts/soak-server-faults.sh --short    # for CI: each kind of fault once, about a minute
#
# Prints the postings acknowledged and stored, the failures, the faults by
# kind, the longest time a counter took to post again and the data check; the
# exit code is 1 when anything broke. BUILD_DIR picks the build (build/).
set -euo pipefail
cd "$(dirname "$0")/.."
faults="${1:-}"
short=0
if [ "$faults" = "--short" ]; then
  short=1
  faults=6
fi
[[ "$faults" =~ ^[0-9]+$ ]] && [ "$faults" -gt 0 ] || { echo "usage: $0 FAULTS|--short" >&2; exit 2; }
build="${BUILD_DIR:-$PWD/build}"
driver="$build/tests/soak/soak_driver"
vipdesk="$build/bin/vipdesk"
[ -x "$driver" ] && [ -x "$vipdesk" ] || cmake --build "$build" --target soak_driver vipdesk >/dev/null
counters=8
repost_limit_ms=5000

work="$(mktemp -d /tmp/vipdesk-soak-faults.XXXXXX)"
# Copies of the programs: a rebuild during a long run does not pull them away.
cp "$driver" "$vipdesk" "$work/"
driver="$work/soak_driver"
vipdesk="$work/vipdesk"
# Outside the private work folder: the server runs as another user.
pgdir="$(mktemp -u /tmp/vipdesk-faults-pg.XXXXXX)"
pids=()
cleanup() {
  { [ -d "$work" ] && touch "$work/stop"; } 2>/dev/null || true
  for pid in "${pids[@]}"; do
    wait "$pid" 2>/dev/null || true
  done
  bash scripts/pg-test-server.sh stop "$pgdir"
  return 0
}
trap cleanup EXIT

spec="$(bash scripts/pg-test-server.sh start "$pgdir" | sed -n "s/^export VIPDESK_TEST_PG='\(.*\)'$/\1/p")"
port="$(echo "$spec" | sed -n 's/.*port=\([0-9]*\).*/\1/p')"
sql() { psql "$spec" -qAtX -c "$1" 2>/dev/null; }
now_ms() { date +%s%3N; }
# The sessions of the counters, one per line.
sessions() {
  sql "SELECT pid FROM pg_stat_activity WHERE backend_type = 'client backend' AND pid <> pg_backend_pid()"
}
wait_until_up() {
  for _ in $(seq 1 600); do
    sql "SELECT 1" >/dev/null && return 0
    sleep 0.05
  done
  echo "the server did not come back" >&2
  exit 1
}

"$driver" setup --postgres "$spec" 2>"$work/setup.err" || { cat "$work/setup.err" >&2; exit 1; }
for ((c = 1; c <= counters; c++)); do
  "$driver" post --seed "$RANDOM$c" --tags "c$c" --stop-file "$work/stop" --postgres "$spec" \
    >"$work/counter.$c" 2>"$work/counter.$c.err" &
  pids+=($!)
done
sleep 2

kinds=(end-one end-all restart-fast restart-crash kill-process down-3s)
declare -A done_kinds
started=$SECONDS
: >"$work/faults"
for ((i = 1; i <= faults; i++)); do
  if [ "$short" -eq 1 ]; then
    kind="${kinds[$(((i - 1) % ${#kinds[@]}))]}"
  else
    kind="${kinds[$((RANDOM % ${#kinds[@]}))]}"
  fi
  case "$kind" in
  end-one)
    sql "SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE backend_type = 'client backend'
         AND pid <> pg_backend_pid() ORDER BY random() LIMIT 1" >/dev/null || true
    ;;
  end-all)
    sql "SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE backend_type = 'client backend'
         AND pid <> pg_backend_pid()" >/dev/null || true
    ;;
  restart-fast) bash scripts/pg-test-server.sh restart "$pgdir" fast ;;
  restart-crash) bash scripts/pg-test-server.sh restart "$pgdir" immediate ;;
  kill-process)
    # The server takes every session down and recovers, as after a crash.
    victim="$(sessions | shuf -n 1 || true)"
    [ -n "$victim" ] && kill -KILL "$victim" 2>/dev/null || true
    sleep 0.2
    wait_until_up
    ;;
  down-3s) bash scripts/pg-test-server.sh restart "$pgdir" fast 3 ;;
  esac
  echo "$i $kind $(now_ms)" >>"$work/faults"
  done_kinds[$kind]=$((${done_kinds[$kind]:-0} + 1))
  sleep "$(printf '%d.%03d' $((5 + RANDOM % 2)) $((500 + RANDOM % 500)))"
done
touch "$work/stop"
for pid in "${pids[@]}"; do wait "$pid" || true; done
pids=()
elapsed=$((SECONDS - started))

status=0
# Every counter posts again within the limit after each fault: the first
# acknowledged posting at or after the moment the server was back.
repost="$(for ((c = 1; c <= counters; c++)); do
  awk -v counter="$c" -v limit="$repost_limit_ms" '
    NR == FNR { back[++n] = $3; next }
    NF == 4 && $1 ~ /^(BH|CZ|LP|UNDO|FORM)$/ {
      while (j < n && $4 >= back[j + 1]) first[++j] = $4
    }
    END {
      for (i = 1; i <= n; i++) {
        if (!(i in first)) { printf "late counter %d fault %d none\n", counter, i; continue }
        d = first[i] - back[i]
        if (d > max) max = d
        if (d > limit) printf "late counter %d fault %d %d ms\n", counter, i, d
      }
      printf "max %d\n", max
    }' "$work/faults" "$work/counter.$c"
done)"
max_repost="$(echo "$repost" | awk '$1 == "max" && $2 > m { m = $2 } END { print m + 0 }')"
late="$(echo "$repost" | grep '^late' || true)"
[ -n "$late" ] && status=1

finished="$(cat "$work"/counter.[0-9] | grep -c '^# sales=' || true)"
[ "$finished" -eq "$counters" ] || status=1
totals="$(cat "$work"/counter.[0-9] | awk -F'[ =]' '/^# sales=/ {
    for (i = 2; i < NF; i += 2) sum[$i] += $(i + 1)
  } END {
    printf "reconnects %d, answers to COMMIT lost: %d found stored, %d found not stored and posted again",
      sum["reconnects"], sum["confirmed"], sum["redone"]
  }')"

acks=()
for ((c = 1; c <= counters; c++)); do acks+=(--acknowledged "$work/counter.$c"); done
check="$("$driver" check "${acks[@]}" --postgres "$spec" 2>"$work/check.err")" || status=1
problems="$(echo "$check" | grep -v '^#' || true)"
summary="$(echo "$check" | grep '^# problems=' | sed 's/^# //')"

mkdir -p "$work/home/syslib"
printf '[database]\nserver=127.0.0.1\nport=%s\ndatabase=vipdesk_test\nuser=vipdesk_test\n' "$port" \
  >"$work/home/syslib/database.ini"
if VIPDESK_HOME= "$vipdesk" --verify --home "$work/home" >"$work/verify" 2>&1; then
  verify="clean"
else
  verify="NOT clean: $(head -5 "$work/verify" | tr '\n' ' ')"
  status=1
fi

field() {
  local value
  value="$(echo "$summary" | tr ' ' '\n' | sed -n "s/^$1=//p")"
  echo "${value:-0}"
}
stored=$(($(field sales) + $(field undone) + $(field recharges) + $(field redemptions)))
echo "$faults faults in ${elapsed} s: $(for k in "${kinds[@]}"; do printf '%s %d, ' "$k" "${done_kinds[$k]:-0}"; done | sed 's/, $//')"
echo "postings acknowledged $(field acknowledged) (undos included), of them stored once $(field storedonce);"
echo "  rows stored $stored (sales $(field sales), undone $(field undone), recharges $(field recharges), redemptions $(field redemptions));"
echo "  failed with nothing stored $(field failed), unsure $(field unsure) (of which stored $(field unsurestored)); $totals"
echo "longest time to post again after the server was back: $max_repost ms (limit $repost_limit_ms ms); finished counters $finished of $counters"
echo "check: $summary"
echo "vipdesk --verify: $verify"
if [ -n "$problems" ]; then
  echo "$problems" | head -20 | sed 's/^/  /'
  status=1
fi
[ -n "$late" ] && echo "$late" | head -20 | sed 's/^/  /'
if [ "$status" -eq 0 ]; then
  rm -rf "$work"
else
  echo "kept: $work" >&2
fi
exit "$status"
