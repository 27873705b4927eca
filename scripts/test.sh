#!/usr/bin/env bash
# Installs what is missing, builds and runs the whole test suite, on SQLite and
# on a throwaway PostgreSQL server (unless VIPDESK_TEST_PG already names one).
# Extra arguments go to ctest (e.g. -LE gui).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh"
if [ -z "${VIPDESK_TEST_PG:-}" ]; then
  pgdir="$(mktemp -d /tmp/vipdesk-pg.XXXXXX)"
  trap '"$root/scripts/pg-test-server.sh" stop "$pgdir"' EXIT
  eval "$("$root/scripts/pg-test-server.sh" start "$pgdir")"
fi
cd "$root/build"
ctest --output-on-failure -j "$(nproc)" --timeout 600 "$@"
