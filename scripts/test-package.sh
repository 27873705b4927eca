#!/usr/bin/env bash
# Installs the Debian package on a fresh, minimal Debian 12 (bookworm) root and
# uses it there as a shop would, with nothing installed by hand but the package:
#
#   - lintian on the package: no errors;
#   - the root has no compiler, no build tool and no -dev package, before and
#     after `apt-get install ./vipdesk_<version>_<arch>.deb`;
#   - `vipdesk --version` prints the package's version; `--demo`, `--verify` and
#     `--screenshots DIR`, each with `--home DIR`, succeed on a virtual X display,
#     and `--demo`/`--verify` without --home keep the shop in ~/.local/share/vipdesk;
#   - dpkg lists the program (the update check then leaves upgrades to apt);
#   - desktop-file-validate accepts the installed menu entry;
#   - `apt-get purge vipdesk` removes the program, its files, menu entry, icon and
#     manual page and leaves both shops' data as they were; installed again, the
#     program passes --verify on that data.
#
#   bash scripts/test-package.sh [DEB]
#
# DEB defaults to the newest build-package/vipdesk_*.deb; scripts/package.sh makes
# one when there is none. Needs root (mmdebstrap, chroot, mount). The root is a
# copy of a base made once with mmdebstrap (variant minbase, from this machine's
# Debian mirror) and kept in PKGTEST_DIR (default /tmp/vipdesk-pkgtest) with the
# .deb files apt downloaded; each run has its folder there with its logs and a few
# screenshots, and keeps its root until the next run. The virtual display (Xvfb) runs on this machine and is reached
# from the root through its abstract socket, so no X server is installed there.
# The test's own tools (mmdebstrap, lintian, desktop-file-utils, xvfb) are
# installed on this machine when missing. Exit 0 only when every check passed;
# the last line printed is the verdict.
set -uo pipefail

root_dir="$(cd "$(dirname "$0")/.." && pwd)"
PKGTEST_DIR=${PKGTEST_DIR:-/tmp/vipdesk-pkgtest}
self=$(readlink -f "$0")

say() { printf '[package %s] %s\n' "$(date +%H:%M:%S)" "$*"; }

# ---------------------------------------------------------------------------
# Inside private mount and PID namespaces: the steps that run in the root.
# ---------------------------------------------------------------------------
inner() {
  local run=$1 display=$2 deb=$3 root=$1/root
  local -a mounts=()
  local failed=0
  mnt() { mount "$@" && mounts+=("${!#}"); }
  cleanup() {
    local d i
    for d in "$root"/proc/[0-9]*; do [ "${d##*/}" != 1 ] && kill -KILL "${d##*/}" 2>/dev/null; done
    for ((i = ${#mounts[@]} - 1; i >= 0; i--)); do
      umount "${mounts[i]}" 2>/dev/null || umount -l "${mounts[i]}" 2>/dev/null
    done
  }
  trap cleanup EXIT
  [ $$ -eq 1 ] || { echo "not in a PID namespace of its own" >&2; exit 70; }
  mnt -t proc proc "$root/proc" || exit 70
  mnt -t sysfs -o ro sysfs "$root/sys" || exit 70
  mnt --bind /dev "$root/dev" || exit 70
  mnt --bind /dev/pts "$root/dev/pts" || exit 70
  mnt -t tmpfs -o mode=1777,nosuid,nodev tmpfs "$root/dev/shm" || exit 70
  mkdir -p "$PKGTEST_DIR/apt-archives/partial"
  mnt --bind "$PKGTEST_DIR/apt-archives" "$root/var/cache/apt/archives" || exit 70

  local -a envv=(HOME=/root USER=root LOGNAME=root SHELL=/bin/bash LANG=C.UTF-8 DISPLAY=":$display"
    XDG_RUNTIME_DIR=/run/user/0 DEBIAN_FRONTEND=noninteractive PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin)
  mkdir -p -m 0700 "$root/run/user/0"
  # in_root LOG COMMAND...: runs in the root, output appended to LOG in the run folder
  in_root() {
    local log=$1
    shift
    { echo "\$ $*"; } >>"$run/$log"
    nice -n 10 chroot "$root" /usr/bin/env -i "${envv[@]}" "$@" </dev/null >>"$run/$log" 2>&1
  }
  pass() { say "ok: $*"; }
  fail() { say "FAILED: $*"; failed=1; }
  check() { # check WHAT COMMAND...: the command's exit code decides
    local what=$1
    shift
    if "$@"; then pass "$what"; else fail "$what"; fi
  }
  build_tools() { # compilers, build tools and -dev packages present in the root
    local t
    for t in cc c++ gcc g++ clang cmake make ninja ld as cpp pkg-config; do
      chroot "$root" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin sh -c "command -v $t" 2>/dev/null
    done
    chroot "$root" dpkg-query -W -f='${db:Status-Abbrev} ${binary:Package}\n' 2>/dev/null |
      awk '$1 ~ /^.i/ { print $2 }' | grep -E -- '-dev(:[a-z0-9]+)?$|^(gcc|g\+\+|cpp|binutils|cmake|make)(-[0-9]+)?(:|$)'
  }
  no_build_tools() {
    local found
    found=$(build_tools)
    [ -z "$found" ] || { echo "$found" | sed 's/^/    present: /'; return 1; }
  }
  exits() { # exits CODE LOG COMMAND...
    local want=$1 log=$2 rc
    shift 2
    in_root "$log" "$@"
    rc=$?
    [ "$rc" = "$want" ] || { echo "    exit code $rc, not $want (log: $run/$log)"; tail -n 8 "$run/$log" | sed 's/^/    | /'; return 1; }
  }

  say "apt-get update in the root"
  in_root apt.log apt-get update -q || { fail "apt-get update in the root (log: $run/apt.log)"; exit 1; }
  check "no compiler, build tool or -dev package before the install" no_build_tools

  cp "$deb" "$root/tmp/" || exit 1
  local name=${deb##*/}
  say "apt-get install ./$name"
  if ! in_root apt.log apt-get install -y -q "./tmp/$name"; then
    fail "apt-get install ./$name (log: $run/apt.log)"
    tail -n 15 "$run/apt.log"
    exit 1
  fi
  pass "apt-get install ./$name"
  grep -E '^(The following NEW packages|[0-9]+ upgraded, [0-9]+ newly installed)' -A0 "$run/apt.log" | tail -n 1 | sed 's/^/    /'
  check "still no compiler, build tool or -dev package" no_build_tools

  local version
  version=$(dpkg-deb -f "$deb" Version)
  version_shown() {
    in_root version.log timeout -k 5 30 vipdesk --version
    local rc=$?
    grep -qF "$version" "$run/version.log" && [ $rc = 0 ] ||
      { echo "    exit code $rc; printed:"; tail -n 5 "$run/version.log" | sed 's/^/    | /'; return 1; }
  }
  check "vipdesk --version prints $version" version_shown

  check "vipdesk --demo --home /root/shop" exits 0 demo.log timeout -k 5 900 vipdesk --demo --home /root/shop
  check "vipdesk --verify --home /root/shop" exits 0 verify.log timeout -k 5 300 vipdesk --verify --home /root/shop
  shots() {
    exits 0 screenshots.log timeout -k 5 900 vipdesk --screenshots /root/shots --home /root/shop || return 1
    local n
    n=$(find "$root/root/shots" -name '*.png' | wc -l)
    echo "    $n screenshots"
    mkdir -p "$run/shots"
    { find "$root/root/shots" -name '*.png' | sort | head -n 4; find "$root/root/shots" -name '*关于*.png'; } |
      xargs -r -d '\n' cp -t "$run/shots/"
    [ "$n" -gt 0 ]
  }
  check "vipdesk --screenshots /root/shots --home /root/shop (display :$display)" shots
  local data=/root/.local/share/vipdesk
  user_folder() {
    exits 0 demo.log timeout -k 5 900 vipdesk --demo || return 1
    exits 0 verify.log timeout -k 5 300 vipdesk --verify || return 1
    [ -s "$root$data/syslib/syslib.db" ] || { echo "    no $data/syslib/syslib.db"; return 1; }
  }
  check "vipdesk --demo and --verify without --home keep the shop in $data" user_folder
  check "dpkg lists /usr/bin/vipdesk as the package's" grep -qx /usr/bin/vipdesk "$root/var/lib/dpkg/info/vipdesk.list"

  local entry=$root/usr/share/applications/vipdesk.desktop
  entry_valid() {
    desktop-file-validate "$entry" || return 1
    grep -qx 'Exec=/usr/bin/vipdesk' "$entry" || { echo "    $(grep '^Exec=' "$entry")"; return 1; }
  }
  check "desktop-file-validate /usr/share/applications/vipdesk.desktop" entry_valid
  check "manual page /usr/share/man/man1/vipdesk.1.gz" test -s "$root/usr/share/man/man1/vipdesk.1.gz"

  # Removal: the program goes, the shops stay.
  local before after
  sums() { (cd "$root" && find root/shop "${data#/}" -type f -print0 | sort -z | xargs -0 sha256sum); }
  before=$(sums)
  local listed
  listed=$(chroot "$root" dpkg-query -L vipdesk 2>/dev/null)
  say "apt-get purge vipdesk"
  in_root apt.log apt-get purge -y -q vipdesk || fail "apt-get purge vipdesk (log: $run/apt.log)"
  gone() { # every file the package listed, and each folder of its own
    local p left=0
    [ -n "$listed" ] || { echo "    dpkg listed no files"; return 1; }
    while IFS= read -r p; do
      if [ -f "$root$p" ] || [ -L "$root$p" ] || { [[ $p == */vipdesk ]] && [ -d "$root$p" ]; }; then
        echo "    still there: $p"
        left=1
      fi
    done <<<"$listed"
    return $left
  }
  check "the purge removed the program, its files, menu entry, icon and manual page ($(grep -c . <<<"$listed") paths)" gone
  after=$(sums)
  kept() {
    [ -n "$before" ] && [ "$before" = "$after" ] ||
      { diff <(echo "$before") <(echo "$after") | head -n 10 | sed 's/^/    /'; return 1; }
    echo "    $(echo "$before" | wc -l) files unchanged in /root/shop and $data"
  }
  check "every shop's data kept as it was" kept
  say "apt-get install ./$name again"
  if in_root apt.log apt-get install -y -q "./tmp/$name"; then
    check "reinstalled: vipdesk --verify on the kept shop ($data)" exits 0 verify.log timeout -k 5 300 vipdesk --verify
    check "reinstalled: vipdesk --verify --home /root/shop" exits 0 verify.log timeout -k 5 300 vipdesk --verify --home /root/shop
  else
    fail "apt-get install ./$name again (log: $run/apt.log)"
  fi
  echo "$failed" >"$run/inner.failed"
  exit 0
}

if [ "${1:-}" = __inner ]; then
  shift
  PKGTEST_DIR=$PKGTEST_DIR inner "$@"
  exit $?
fi

# ---------------------------------------------------------------------------
# Outside.
# ---------------------------------------------------------------------------
[ "$(id -u)" -eq 0 ] || { echo "test-package: needs root (mmdebstrap, chroot, mount)"; exit 2; }
deb=${1:-}
if [ -z "$deb" ]; then
  deb=$(ls -t "$root_dir"/build-package/vipdesk_*.deb 2>/dev/null | head -n 1)
  if [ -z "$deb" ]; then
    say "no package yet: bash scripts/package.sh"
    bash "$root_dir/scripts/package.sh" || exit 1
    deb=$(ls -t "$root_dir"/build-package/vipdesk_*.deb | head -n 1)
  fi
fi
deb=$(readlink -f "$deb")
[ -f "$deb" ] || { echo "test-package: no such package: $deb"; exit 2; }

missing=()
for p in mmdebstrap lintian desktop-file-utils xvfb; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  say "installing the test's tools on this machine: ${missing[*]}"
  { DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" ||
    { apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"; }; } \
    >/dev/null || { echo "test-package: could not install ${missing[*]}"; exit 3; }
fi

mkdir -p "$PKGTEST_DIR/runs"
exec 9>"$PKGTEST_DIR/lock"
flock -n 9 || { say "another run holds $PKGTEST_DIR/lock; waiting"; flock 9; }
t_start=$SECONDS
failed=0

say "package $deb ($(du -h "$deb" | cut -f1), installed size $(dpkg-deb -f "$deb" Installed-Size) KiB)"
say "Depends: $(dpkg-deb -f "$deb" Depends)"
say "Suggests: $(dpkg-deb -f "$deb" Suggests)"

# --- lintian, on this machine --------------------------------------------------
t0=$SECONDS
lintian_out=$(lintian --fail-on error --tag-display-limit 0 "$deb" 2>&1)
lintian_rc=$?
[ -n "$lintian_out" ] && echo "$lintian_out" | sed 's/^/    /'
if [ $lintian_rc = 0 ]; then
  say "ok: lintian: no errors ($(echo "$lintian_out" | grep -c '^W: ') warnings, $((SECONDS - t0)) s)"
else
  say "FAILED: lintian (exit $lintian_rc)"
  failed=1
fi

# --- the cached base --------------------------------------------------------------
debian_sources() { # this machine's Debian sources for bookworm
  local f
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] || continue
    awk 'BEGIN{RS=""; ORS="\n\n"} /(^|\n)Suites:[^\n]*bookworm/ && !/(^|\n)Enabled: *no/' "$f"
  done
  for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -f "$f" ] || continue
    grep -E '^[[:space:]]*deb[[:space:]].*[[:space:]]bookworm(-[a-z]+)?([[:space:]]|$)' "$f"
  done
}
sources=$(debian_sources)
[ -n "$sources" ] || { echo "test-package: this machine's apt has no bookworm sources"; exit 3; }
mapfile -t aptopts < <(apt-config dump 2>/dev/null | grep -E '^Acquire::(Check-Valid-Until|Check-Date) ' | sed 's/^/--aptopt=/')
base=$PKGTEST_DIR/base
key=$(printf '%s\n' "bookworm minbase" "${aptopts[@]}" "$sources" | sha256sum | cut -c1-16)
if [ ! -f "$base/.pkgtest-base" ] || [ "$(cat "$base/.pkgtest-base")" != "$key" ]; then
  say "base: mmdebstrap bookworm (minbase) into $base"
  t0=$SECONDS
  rm -rf --one-file-system "$base.new" "$base"
  printf '%s\n' "$sources" | nice -n 10 unshare --mount --propagation private \
    mmdebstrap --mode=root --variant=minbase "${aptopts[@]}" bookworm "$base.new" - >"$PKGTEST_DIR/base.log" 2>&1 ||
    { tail -n 15 "$PKGTEST_DIR/base.log"; echo "test-package: mmdebstrap failed (log: $PKGTEST_DIR/base.log)"; exit 3; }
  # As on a machine without an init system: package installs start no services.
  printf '#!/bin/sh\nexit 101\n' >"$base.new/usr/sbin/policy-rc.d"
  chmod 755 "$base.new/usr/sbin/policy-rc.d"
  echo "$key" >"$base.new/.pkgtest-base"
  mv "$base.new" "$base"
  say "base made in $((SECONDS - t0)) s"
fi

# --- one run -----------------------------------------------------------------------
for old in "$PKGTEST_DIR"/runs/*/root; do # earlier runs keep their logs, not their roots
  [ -d "$old" ] && rm -rf --one-file-system "$old"
done
run=$PKGTEST_DIR/runs/$(date +%Y%m%d-%H%M%S)
mkdir -p "$run"
cp -a --reflink=auto "$base" "$run/root" && rm -f "$run/root/.pkgtest-base" || { echo "test-package: could not copy the base"; exit 3; }
cp -L /etc/resolv.conf "$run/root/etc/resolv.conf" 2>/dev/null

# The virtual display, on this machine, on a number that no X server uses here or
# in any chroot (they share abstract sockets).
xvfb_pid=""
stop_x() { [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null; }
trap stop_x EXIT
taken=$(grep -oE '/tmp/\.X11-unix/X[0-9]+' /proc/net/unix | grep -oE '[0-9]+$' | sort -un)
display=""
for n in $(seq 90 130); do
  grep -qx "$n" <<<"$taken" && continue
  [ -e "/tmp/.X$n-lock" ] && continue
  Xvfb ":$n" -screen 0 1366x768x24 -nolisten tcp 2>>"$run/xvfb.log" &
  xvfb_pid=$!
  for _ in $(seq 50); do [ -S "/tmp/.X11-unix/X$n" ] && break; sleep 0.2; done
  if [ -S "/tmp/.X11-unix/X$n" ] && kill -0 "$xvfb_pid" 2>/dev/null; then
    display=$n
    break
  fi
  stop_x
  xvfb_pid=""
done
[ -n "$display" ] || { echo "test-package: Xvfb did not start (log: $run/xvfb.log)"; exit 3; }

say "root $run/root; virtual display :$display"
t0=$SECONDS
unshare --mount --propagation private --pid --fork --kill-child bash "$self" __inner "$run" "$display" "$deb"
[ "$(cat "$run/inner.failed" 2>/dev/null)" = 0 ] || failed=1
say "in the root: $((SECONDS - t0)) s; total $((SECONDS - t_start)) s; logs and screenshots in $run"

if [ $failed = 0 ]; then
  echo "package test: $(basename "$deb") installs, runs and uninstalls on a fresh Debian 12; lintian shows no errors"
else
  echo "package test: FAILED ($(basename "$deb"))"
fi
[ $failed = 0 ]
