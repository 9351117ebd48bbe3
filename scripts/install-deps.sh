#!/bin/sh
# Installs the Debian packages the games need to build, run and be tested.
# Only missing packages are installed; through sudo when not root.
set -e
PACKAGES="cmake g++ make pkg-config liballegro4-dev libgtest-dev xvfb xauth xdotool x11-apps"
if [ "${1:-}" = "--test" ]; then
  PACKAGES="$PACKAGES clang libclang-rt-14-dev"
fi
missing=""
for p in $PACKAGES; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing="$missing $p"
  fi
done
[ -z "$missing" ] && exit 0
echo "Installing:$missing"
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq $missing
