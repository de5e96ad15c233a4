#!/usr/bin/env bash
# Installs what is missing, builds once and runs every test: first the extra
# stages (sanitizer builds, bounded fuzz runs), then the whole ctest suite, so
# that ctest's summary closes the output.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/deps.sh" || exit 1
"$root/scripts/build.sh" || exit 1
build=${BUILD_DIR:-$root/build}
export QT_QPA_PLATFORM=offscreen

failed_stages=()
for stage in "$root"/scripts/test-stages/*.sh; do
  [ -e "$stage" ] || continue
  echo "== stage $(basename "$stage" .sh)"
  bash "$stage" || failed_stages+=("$(basename "$stage" .sh)")
done

cd "$build" || exit 1
ctest --output-on-failure --parallel "$(nproc)" --timeout 600
status=$?
if [ ${#failed_stages[@]} -gt 0 ]; then
  echo "failed stages: ${failed_stages[*]}"
  status=1
fi
exit $status
