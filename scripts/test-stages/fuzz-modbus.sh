#!/usr/bin/env bash
# Bounded libFuzzer run of the Modbus request framing and handling, built with
# AddressSanitizer and UndefinedBehaviorSanitizer. Fails on any crash, sanitizer
# report or broken invariant. FUZZ_SECONDS changes the run time (default 30).
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
out=${BUILD_DIR:-$root/build}/fuzz-modbus
seconds=${FUZZ_SECONDS:-30}
mkdir -p "$out/corpus" "$out/artifacts"

clang++ -std=c++17 -g -O1 -fPIC -fno-omit-frame-pointer \
  -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=all \
  -I "$root/src" \
  "$root/tests/machine/fuzz_modbus.cpp" "$root/src/machine/modbusprotocol.cpp" \
  $(pkg-config --cflags --libs Qt5Core) \
  -o "$out/fuzz_modbus"

# Seeds: a read, a write, two requests in a row, a foreign unit, an exception case.
seed() { printf "$(printf '%s' "$2" | sed 's/../\\x&/g')" > "$out/corpus/seed-$1"; }
seed read      000100000006010300000003
seed write     000200000009011000010001020003
seed pipeline  000100000006010300000003000200000009011000010001020003
seed foreign   0003000000060003000000010004000000060104000a0001
seed badcount  00050000000a01100000000203000100

export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
"$out/fuzz_modbus" -max_total_time="$seconds" -max_len=1024 -timeout=10 -rss_limit_mb=2048 \
  -artifact_prefix="$out/artifacts/" -print_final_stats=1 "$out/corpus" 2>"$out/fuzz.log" || {
  status=$?
  tail -n 60 "$out/fuzz.log"
  echo "fuzz-modbus: FAILED (exit $status); reproducer in $out/artifacts/"
  exit 1
}
grep -E '^(stat::number_of_executed_units|stat::peak_rss_mb)' "$out/fuzz.log" || true
echo "fuzz-modbus: no crash in ${seconds} s"
