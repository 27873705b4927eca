#!/usr/bin/env bash
# Runs every fuzz harness of the sanitizer build (build-asan/, made by
# scripts/test-sanitizers.sh) with libFuzzer, each from a copy of its seed corpus
# in a scratch folder, so the repository's seeds stay small.
#
#   bash scripts/fuzz.sh HOURS          # long run: HOURS of wall-clock time in all
#   bash scripts/fuzz.sh --seconds N    # short run: N seconds per harness (CI)
#
# The harnesses run side by side, one per core, niced; a long run shares its
# time out so that it ends after HOURS. Inputs that crash, leak or hang are kept
# in the scratch folder (FUZZ_DIR, a new folder under /tmp by default), which the
# script names at the end with each harness's executions and findings. Exits
# non-zero when any harness found something.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${BUILD_DIR:-$root/build-asan}"
list="$build/tests/fuzz/fuzzers.txt"

usage() { echo "usage: $0 HOURS | --seconds N" >&2; exit 2; }
[ $# -ge 1 ] || usage
jobs="$(nproc)"
mapfile -t names < <(grep -v '^$' "$list" 2>/dev/null || true)
[ ${#names[@]} -gt 0 ] || { echo "no harnesses in $list: build with scripts/test-sanitizers.sh first" >&2; exit 1; }
if [ "$1" = "--seconds" ]; then
  [ $# -eq 2 ] || usage
  seconds="$2"
else
  [ $# -eq 1 ] || usage
  # Every harness gets the same share of the cores for the whole run.
  seconds="$(awk -v h="$1" -v j="$jobs" -v n="${#names[@]}" 'BEGIN { s = h * 3600 * j / n; printf "%d", (s < 1 ? 1 : s) }')"
fi
[[ "$seconds" =~ ^[0-9]+$ ]] || usage

scratch="${FUZZ_DIR:-$(mktemp -d /tmp/vipdesk-fuzz.XXXXXX)}"
mkdir -p "$scratch"
# libFuzzer and the harnesses write temporary files; keep them in memory when we can.
[ -d /dev/shm ] && [ -w /dev/shm ] && export TMPDIR=/dev/shm
source "$root/scripts/sanitizer-env.sh"
export QT_QPA_PLATFORM=offscreen LANG=C.UTF-8

run_one() {
  local name="$1" work="$scratch/$1"
  mkdir -p "$work/corpus" "$work/findings"
  cp -rn "$root/tests/fuzz/${name}_corpus/." "$work/corpus/" 2>/dev/null || true
  # -timeout: an input that takes longer counts as a hang and is kept.
  nice -n 10 "$build/tests/fuzz/fuzz_$name" "$work/corpus" -max_total_time="$seconds" -timeout=30 \
    -rss_limit_mb=2560 -max_len=65536 -print_final_stats=1 -artifact_prefix="$work/findings/" \
    >"$work/log" 2>&1
  echo $? >"$work/status"
}
export -f run_one
export scratch seconds build root

echo "fuzzing ${#names[@]} harnesses, $seconds s each, $jobs at a time, in $scratch"
printf '%s\n' "${names[@]}" | xargs -P "$jobs" -I{} bash -c 'run_one "$@"' _ {}

failed=0
printf '%-22s %14s %8s %s\n' harness executions corpus findings
for name in "${names[@]}"; do
  work="$scratch/$name"
  execs="$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$work/log" | grep -o '[0-9]*$' | tail -1)"
  # Crashes, leaks, hangs and memory blow-ups; slow units are kept but not counted.
  found="$(find "$work/findings" -type f \( -name 'crash-*' -o -name 'leak-*' -o -name 'timeout-*' -o -name 'oom-*' \) | wc -l)"
  status="$(cat "$work/status" 2>/dev/null || echo 1)"
  printf '%-22s %14s %8s %s\n' "$name" "${execs:-?}" "$(find "$work/corpus" -type f | wc -l)" \
    "$found$([ "$status" = 0 ] || echo " (exit $status, see $work/log)")"
  if [ "$status" != 0 ] || [ "$found" != 0 ]; then failed=1; fi
done
echo "kept in $scratch"
exit "$failed"
