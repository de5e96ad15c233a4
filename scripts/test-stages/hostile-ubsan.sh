#!/usr/bin/env bash
# The tests of the code that reads what comes from outside (camera replies
# and streams, the IO board's frames, Modbus requests, stored result rows)
# built with UndefinedBehaviorSanitizer in their own build directory; any
# report stops its test and fails the stage. Only these tests and what they
# link are built.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${UBSAN_BUILD_DIR:-$root/build-ubsan}
jobs=${UBSAN_JOBS:-$(nproc)}
tests=(
  camera_test_camerafotric camera_test_camerafotricrest camera_test_hikircamera camera_test_hikcamera
  camera_test_mindcamera camera_test_do3thinkcamera camera_test_registry camera_test_streamwatch
  camera_test_yv12convert
  platform_test_restc platform_test_streamsdk platform_test_handletable
  machine_test_framescanner machine_test_modbusprotocol machine_test_modbusconnections machine_test_controlport
  machine_test_modbus_server machine_test_modbus_limits machine_test_ioboard_link
  records_test_history_reads records_test_resultdatabase records_test_productionday
)
launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
  export CCACHE_BASEDIR="$root" CCACHE_NOHASHDIR=1
fi

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${launcher[@]}" \
  -DMOULDMONITOR_SANITIZE=undefined -DMOULDMONITOR_BENCH=OFF >/dev/null
cmake --build "$build" --target "${tests[@]}" --parallel "$jobs"

export QT_QPA_PLATFORM=offscreen
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for test in "${tests[@]}"; do
  binary=$(find "$build/tests" -type f -name "$test" | head -n 1)
  [ -n "$binary" ] || { echo "hostile-ubsan: $test was not built"; exit 1; }
  mkdir -p "$work/$test"
  (cd "$work/$test" && "$binary" --gtest_brief=1)
done
echo "hostile-ubsan: no undefined behaviour reported"
