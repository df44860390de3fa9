#!/usr/bin/env bash
# Installs what is missing, builds the test configuration (AddressSanitizer and
# UndefinedBehaviorSanitizer, warnings as errors), runs every test headless through CTest and
# then fuzzes the record readers for 60 seconds.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/setup.sh
hullmark_install "${hullmark_packages[@]}" "${hullmark_test_packages[@]}"

export QT_QPA_PLATFORM=offscreen
# Everything the checks use was installed above: a missing report reader (poppler, qpdf,
# python3-docx) or clang is an installation fault here, and fails instead of skipping.
export HULLMARK_REQUIRE_TOOLS=1
# The compiler cache serves every clone of the repository, wherever it stands.
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
# The exit leak check's scan of other threads' thread-local storage crashes now and then under load
# ("Tracer caught signal 11") with this compiler's runtime: it is left out, and what only that
# storage holds is listed in the suppressions.
export LSAN_OPTIONS="use_tls=0:suppressions=$PWD/tests/lsan_suppressions.txt"
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
jobs=$(nproc)
# The fuzz run at the end needs clang: say so now rather than after the whole suite.
if ! command -v clang++ >/dev/null; then
    echo "clang++ is not installed (Debian package clang): test.sh cannot leave out the 60 s fuzz run" >&2
    exit 1
fi

cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DHULLMARK_SANITIZE=ON -DHULLMARK_WERROR=ON \
    -DHULLMARK_BENCH=ON >/dev/null
cmake --build build/test -j "$jobs"
ctest --test-dir build/test --output-on-failure -j "$jobs"

# The record readers against arbitrary bytes, with clang's fuzzer runtime.
CXX=clang++ cmake -S tests/fuzz/standalone -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build/fuzz -j "$jobs"
mkdir -p build/fuzz/corpus
build/fuzz/fuzz_records -max_total_time=60 -timeout=10 -rss_limit_mb=2048 -max_len=65536 \
    -print_final_stats=0 build/fuzz/corpus tests/fuzz/corpus 2>build/fuzz/last_run.log \
    || { tail -50 build/fuzz/last_run.log; echo "fuzz_records found a failure"; exit 1; }
echo "fuzz_records: 60 s without a finding"
