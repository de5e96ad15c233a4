#!/usr/bin/env bash
# Installs what is missing, builds, lays out a working directory from the
# factory defaults and starts mouldmonitor in it (under Xvfb without a display).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/deps.sh"
"$root/scripts/build.sh"
build=${BUILD_DIR:-$root/build}
work=${MOULDMONITOR_WORKDIR:-$build/workdir}
mkdir -p "$work"
cmake --install "$build" --prefix "$work" --component workdir >/dev/null
cd "$work"
if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1920x1080x24" "$work/mouldmonitor"
fi
exec "$work/mouldmonitor"
