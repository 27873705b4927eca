#!/usr/bin/env bash
# Builds the Debian package vipdesk_<version>_<arch>.deb in Release, into
# build-package/ (BUILD_DIR overrides), and prints its path on the last line.
#
#   bash scripts/package.sh
#
# Installs what is missing for the build (scripts/install-deps.sh) and for the
# packaging: dpkg-dev (dpkg-shlibdeps computes the dependencies from the
# binaries) and file. The compiler flags are Debian's hardening flags
# (dpkg-buildflags) without debug information; the binaries are stripped.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${BUILD_DIR:-$root/build-package}"

"$root/scripts/install-deps.sh"
missing=()
for p in dpkg-dev file; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  echo "Installing: ${missing[*]}"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

launcher=()
if command -v ccache >/dev/null 2>&1; then
  launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
flags() { # Debian's flags for $1, without -g (the package's binaries are stripped)
  DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get "$1" | sed -E 's/(^| )-g( |$)/ /g'
}
cflags="$(flags CPPFLAGS) $(flags CFLAGS)"
cxxflags="$(flags CPPFLAGS) $(flags CXXFLAGS)"
ldflags="$(flags LDFLAGS)"
# The change log's date: the last commit's, so that a package of one commit
# carries the same text whenever it is built.
if [ -z "${SOURCE_DATE_EPOCH:-}" ] && epoch=$(git -C "$root" log -1 --format=%ct 2>/dev/null); then
  export SOURCE_DATE_EPOCH="$epoch"
fi

# Installed below /usr, GNUInstallDirs puts the reminder library in Debian's
# multiarch folder (/usr/lib/<triplet>/vipdesk), where no ldconfig run is due.
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
  -DVIPDESK_TESTS=OFF -DVIPDESK_BENCH=OFF \
  "-DCMAKE_C_FLAGS=$cflags" "-DCMAKE_CXX_FLAGS=$cxxflags" \
  "-DCMAKE_EXE_LINKER_FLAGS=$ldflags" "-DCMAKE_SHARED_LINKER_FLAGS=$ldflags" "${launcher[@]}" >/dev/null
rm -f "$build"/vipdesk_*.deb
cmake --build "$build" -j "$(nproc)" --target package
ls "$build"/vipdesk_*.deb
