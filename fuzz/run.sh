#!/bin/sh
# Builds the fuzz targets with clang and the sanitizers, then runs the host
# poll target for at most SECONDS (default 60). Crashes land in fuzz/findings.
# Its last line says how many inputs ran and how many a second.
#   fuzz/run.sh [SECONDS]      (MORVEX_FUZZ_SEED=N repeats a run; 0 = random)
set -eu
seconds=${1:-60}
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build-fuzz"
CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DMORVEX_FUZZ=ON -DMORVEX_BUILD_TESTS=OFF -DMORVEX_BUILD_BENCHMARKS=OFF >/dev/null
cmake --build "$build" --target fuzz_host_poll
corpus="$build/fuzz-corpus"
mkdir -p "$corpus" "$root/fuzz/findings"
cp "$root"/fuzz/corpus/* "$corpus"/ 2>/dev/null || true
export QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=0
log="$build/fuzz.log"
started=$(date +%s)
{
    status=0
    "$build/fuzz/fuzz_host_poll" "$corpus" -max_total_time="$seconds" -max_len=4096 -len_control=0 \
        -timeout=20 -rss_limit_mb=4096 -detect_leaks=0 -seed="${MORVEX_FUZZ_SEED:-0}" -artifact_prefix="$root/fuzz/findings/" \
        -print_final_stats=1 2>&1 || status=$?
    echo "$status" >"$build/fuzz.status"
} | tee "$log"
status=$(cat "$build/fuzz.status")
took=$(( $(date +%s) - started ))
inputs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -n 1)
echo "fuzz: ${inputs:-?} inputs in $took s, ${rate:-?} inputs/s"
exit "$status"
