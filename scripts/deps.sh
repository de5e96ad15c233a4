#!/usr/bin/env bash
# Installs the Debian 12 packages the build, the run and the tests need; quiet
# when everything is there already.
set -euo pipefail
packages=(
  build-essential cmake ninja-build pkg-config
  qtbase5-dev libqt5sql5-sqlite libsqlite3-dev libqt5serialport5-dev
  libopencv-dev libgoogle-glog-dev libqcustomplot-dev libjsoncpp-dev libcurl4-openssl-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-14-dev
  libmodbus-dev mbpoll python3-pymodbus
  python3 xvfb xauth x11-apps imagemagick fonts-wqy-zenhei fontconfig sqlite3 ccache
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "installing: ${missing[*]}"
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# "SimHei", the font the dialogs ask for, resolves to WenQuanYi Zen Hei.
font_conf="$(cd "$(dirname "$0")/.." && pwd)/src/app/fonts/65-mouldmonitor-simhei.conf"
font_target=/etc/fonts/conf.d/65-mouldmonitor-simhei.conf
if [ -f "$font_conf" ] && ! cmp -s "$font_conf" "$font_target" 2>/dev/null; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  if $sudo install -m 644 "$font_conf" "$font_target" 2>/dev/null; then
    fc-cache -f >/dev/null 2>&1 || true
  else
    echo "note: could not install $font_target; the program falls back to its own font substitution"
  fi
fi
