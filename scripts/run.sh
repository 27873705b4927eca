#!/usr/bin/env bash
# Installs what is missing, builds and starts VipDesk. Arguments go to the program
# (for example --home DIR). Without a display it runs under a virtual one.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display found: starting VipDesk on a virtual display (xvfb-run)." >&2
  exec xvfb-run -a -s "-screen 0 1366x768x24" "$root/build/bin/vipdesk" "$@"
fi
exec "$root/build/bin/vipdesk" "$@"
