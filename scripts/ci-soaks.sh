#!/usr/bin/env bash
# The short soaks of CI, after the test suite: 50 crashes of a posting
# counter, 30 seconds of 4 SQLite and 8 PostgreSQL counters at once, and each
# kind of server fault once under 8 posting counters.
# Longer runs: scripts/soak-crash.sh 1000, scripts/soak-counters.sh 600,
# scripts/soak-server-faults.sh 100.
set -euo pipefail
cd "$(dirname "$0")/.."
export BUILD_DIR="${BUILD_DIR:-$PWD/build}"
cmake --build "$BUILD_DIR" --target soak_driver vipdesk >/dev/null
bash scripts/soak-crash.sh 50
bash scripts/soak-counters.sh 30 sqlite postgres
bash scripts/soak-server-faults.sh --short
