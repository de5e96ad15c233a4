#!/usr/bin/env bash
# Bounded libFuzzer run of the IO board frame scanner under ASan and UBSan.
# Builds the harness with clang++ straight from its few sources into the
# build folder and fails on any crash, sanitizer report or invariant breach.
# FUZZ_SECONDS (default 30) bounds the run; the fuzzer's own output goes to a
# log whose end is shown on failure.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
out=${FUZZ_BUILD_DIR:-${BUILD_DIR:-$root/build}/fuzz-ioboard}
seconds=${FUZZ_SECONDS:-30}
cxx=${FUZZ_CXX:-clang++}
mkdir -p "$out/ioframe-corpus" "$out/artifacts"

"$cxx" -std=c++17 -g -O1 -fno-omit-frame-pointer \
  -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
  -I"$root/src" \
  "$root/src/machine/ioframe.cpp" "$root/tests/machine/fuzz_ioframe.cpp" \
  -o "$out/fuzz_ioframe"

# Seeds: the frames of the protocol, whole, split, broken and back to back.
printf '\x00\x5f\x02\x05\x00\x01\x00\x67\xf5' > "$out/ioframe-corpus/status"
printf '\x07\x00\x5f\x02\x05\x00\x01\x00\x67\xf5\x5f\x02\x05\x00\x01\x00\x68\xf5' > "$out/ioframe-corpus/noise-and-bad-checksum"
printf '\x03\x5f\x02\x09\x5f\x02\x05\x00\x01\x00\x67\xf5' > "$out/ioframe-corpus/nested"
printf '\x01\x5f\x01\x00\xfc\x5c\xf5\x5f\x02\x00\x00\x61\xf5\x5f\x03\x00\x00\x62\xf5' > "$out/ioframe-corpus/commands"

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
"$out/fuzz_ioframe" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
  -max_len=4096 -print_final_stats=1 -artifact_prefix="$out/artifacts/" \
  "$out/ioframe-corpus" 2>"$out/fuzz.log" || {
  status=$?
  tail -n 60 "$out/fuzz.log"
  echo "fuzz-ioboard: FAILED (exit $status); reproducer in $out/artifacts/"
  exit 1
}
grep -E '^(stat::number_of_executed_units|stat::peak_rss_mb)' "$out/fuzz.log" || true
echo "fuzz-ioboard: no crash in ${seconds} s"
