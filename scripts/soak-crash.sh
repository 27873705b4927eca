#!/usr/bin/env bash
# Crash soak: a counter posting sales, recharges, redemptions and undos to one
# SQLite shop is killed with SIGKILL at a random moment, KILLS times. After
# each kill the shop must be sound: PRAGMA integrity_check, the data check
# (vipdesk --verify), balances against the history, serial numbers without
# gaps, and every posting the counter saw committed still there.
#
#   scripts/soak-crash.sh KILLS
#
# Prints "KILLS kills, 0 inconsistencies", or what the first inconsistency
# was (the run stops there, keeps the shop for a look and exits with 1). BUILD_DIR picks the build (build/).
set -euo pipefail
cd "$(dirname "$0")/.."
kills="${1:-}"
[[ "$kills" =~ ^[0-9]+$ ]] || { echo "usage: $0 KILLS" >&2; exit 2; }
build="${BUILD_DIR:-$PWD/build}"
driver="$build/tests/soak/soak_driver"
vipdesk="$build/bin/vipdesk"
[ -x "$driver" ] && [ -x "$vipdesk" ] || cmake --build "$build" --target soak_driver vipdesk >/dev/null

work="$(mktemp -d /tmp/vipdesk-soak-crash.XXXXXX)"
# Copies of the programs: a rebuild during a long run does not pull them away.
cp "$driver" "$vipdesk" "$work/"
driver="$work/soak_driver"
vipdesk="$work/vipdesk"
home="$work/shop"
mkdir -p "$home/syslib"
"$driver" setup --sqlite "$home/syslib"

broken=0
started=$SECONDS
for ((i = 1; i <= kills; i++)); do
  acks="$work/acknowledged.$i"
  "$driver" post --seed "$RANDOM$i" --sqlite "$home/syslib" >"$acks" 2>>"$work/errors.log" &
  pid=$!
  # Anywhere from the start-up to well into the posting.
  sleep "$(printf '0.%03d' $((RANDOM % 600 + 30)))"
  kill -KILL "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true

  problem=""
  if ! "$driver" check --acknowledged "$acks" --sqlite "$home/syslib" >"$work/check.$i" 2>&1; then
    problem="$(grep -v '^#' "$work/check.$i" | head -20)"
  elif ! VIPDESK_HOME= "$vipdesk" --verify --home "$home" >"$work/verify.$i" 2>&1; then
    problem="$(head -20 "$work/verify.$i")"
  fi
  cat "$acks" >>"$work/acknowledged" && rm -f "$acks"
  rm -f "$work/check.$i" "$work/verify.$i"
  if [ -n "$problem" ]; then
    # A broken shop stays broken: stop here and keep it as it is.
    broken=1
    echo "kill $i broke the shop:" >&2
    echo "$problem" >&2
    kills=$i
    break
  fi
done

# Everything every counter acknowledged, checked once more at the end.
final="$("$driver" check --acknowledged "$work/acknowledged" --sqlite "$home/syslib" | tail -1)" || true
echo "final shop: ${final#\# }"
echo "$kills kills, $broken inconsistencies ($((SECONDS - started)) s)"
if [ "$broken" -eq 0 ]; then
  rm -rf "$work"
else
  echo "kept: $work" >&2
  exit 1
fi
