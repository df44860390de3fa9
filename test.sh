#!/usr/bin/env bash
# Installs what is missing, builds the test configuration (AddressSanitizer and
# UndefinedBehaviorSanitizer, warnings as errors) and runs every test headless through CTest.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/setup.sh
hullmark_install "${hullmark_packages[@]}" "${hullmark_test_packages[@]}"

export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
jobs=$(nproc)

cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DHULLMARK_SANITIZE=ON -DHULLMARK_WERROR=ON \
    -DHULLMARK_BENCH=ON >/dev/null
cmake --build build/test -j "$jobs"
ctest --test-dir build/test --output-on-failure -j "$jobs"

# The record readers against arbitrary bytes, when clang's fuzzer runtime is there.
if command -v clang++ >/dev/null; then
    CXX=clang++ cmake -S tests/fuzz/standalone -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
    cmake --build build/fuzz -j "$jobs"
    mkdir -p build/fuzz/corpus
    build/fuzz/fuzz_records -max_total_time=60 -timeout=10 -rss_limit_mb=2048 -max_len=65536 \
        -print_final_stats=0 build/fuzz/corpus tests/fuzz/corpus 2>build/fuzz/last_run.log \
        || { tail -50 build/fuzz/last_run.log; echo "fuzz_records found a failure"; exit 1; }
    echo "fuzz_records: 60 s without a finding"
fi
