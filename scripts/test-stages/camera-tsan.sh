#!/usr/bin/env bash
# The camera tests whose frames arrive on device threads (the stress test
# and the per-make driver tests) built with ThreadSanitizer in their own
# build directory; any race report fails the stage. Only these tests and
# what they link are built.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${TSAN_BUILD_DIR:-$root/build-tsan}
jobs=${TSAN_JOBS:-$(nproc)}
tests=(camera_test_stress camera_test_hikcamera camera_test_mindcamera camera_test_do3thinkcamera camera_test_registry
  camera_test_camerafotric camera_test_hikircamera)

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DMOULDMONITOR_SANITIZE=thread -DMOULDMONITOR_BENCH=OFF >/dev/null
cmake --build "$build" --target "${tests[@]}" --parallel "$jobs"

export QT_QPA_PLATFORM=offscreen
export TSAN_OPTIONS=${TSAN_OPTIONS:-halt_on_error=1:second_deadlock_stack=1}
# Repeated runs of the stress test give the scheduler more chances to
# interleave differently.
"$build/tests/camera/camera_test_stress" --gtest_repeat=3 --gtest_brief=1
for test in "${tests[@]:1}"; do
  "$build/tests/camera/$test" --gtest_brief=1
done
echo "camera-tsan: no data race reported"
