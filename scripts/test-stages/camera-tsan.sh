#!/usr/bin/env bash
# The camera stress test (frames on device threads, grabs on this one)
# built with ThreadSanitizer in its own build directory; any race report
# fails the stage. Only the camera stress test and what it links are built.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${TSAN_BUILD_DIR:-$root/build-tsan}
jobs=${TSAN_JOBS:-$(nproc)}

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DMOULDMONITOR_SANITIZE=thread -DMOULDMONITOR_BENCH=OFF >/dev/null
cmake --build "$build" --target camera_test_stress --parallel "$jobs"

export QT_QPA_PLATFORM=offscreen
export TSAN_OPTIONS=${TSAN_OPTIONS:-halt_on_error=1:second_deadlock_stack=1}
# Repeated runs give the scheduler more chances to interleave differently.
"$build/tests/camera/camera_test_stress" --gtest_repeat=3 --gtest_brief=1
echo "camera-tsan: no data race reported"
