#!/usr/bin/env bash
# Builds the whole test suite and the fuzz harnesses with AddressSanitizer and
# UndefinedBehaviorSanitizer (clang, build folder build-asan/) and runs the
# suite on SQLite and on a throwaway PostgreSQL server (unless VIPDESK_TEST_PG
# already names one). Any sanitizer report fails its test.
#
#   bash scripts/test-sanitizers.sh            # build and run everything
#   bash scripts/test-sanitizers.sh -R Ini     # extra arguments go to ctest
#   bash scripts/test-sanitizers.sh --fuzzers-only   # build only the fuzz harnesses
#
# BUILD_DIR overrides the folder. Leaks are reported too; the few that belong
# to Qt's plugins and the database drivers are listed in
# tests/sanitizers/lsan.supp.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${BUILD_DIR:-$root/build-asan}"
"$root/scripts/install-deps.sh"

launcher=()
if command -v ccache >/dev/null 2>&1; then
  launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
# -O1 keeps the build and the run fast enough while the reports keep their
# lines; the benchmarks are left out (they measure nothing under a sanitizer).
CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -g" -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g" \
  -DVIPDESK_FUZZ=ON -DVIPDESK_BENCH=OFF "${launcher[@]}" >/dev/null
if [ "${1:-}" = "--fuzzers-only" ]; then
  mapfile -t fuzzers < <(grep -v '^$' "$build/tests/fuzz/fuzzers.txt")
  cmake --build "$build" -j "$(nproc)" --target "${fuzzers[@]/#/fuzz_}"
  exit 0
fi
cmake --build "$build" -j "$(nproc)"

if [ -z "${VIPDESK_TEST_PG:-}" ]; then
  pgdir="$(mktemp -d /tmp/vipdesk-pg-asan.XXXXXX)"
  trap '"$root/scripts/pg-test-server.sh" stop "$pgdir"' EXIT
  eval "$("$root/scripts/pg-test-server.sh" start "$pgdir")"
fi

source "$root/scripts/sanitizer-env.sh"
cd "$build"
ctest --output-on-failure -j "$(nproc)" --timeout 900 "$@"
