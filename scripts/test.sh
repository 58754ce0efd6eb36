#!/usr/bin/env bash
# Installs what is missing, builds and runs every test headless: the normal build, then the
# same suite under AddressSanitizer + UndefinedBehaviorSanitizer, then a short run of each fuzzer.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh

export QT_QPA_PLATFORM=offscreen
jobs="$(nproc)"

echo "== layout and layering checks"
scripts/check-format.sh
scripts/check-layers.sh

echo "== build and test (default)"
scripts/build.sh default
ctest --test-dir build/default --output-on-failure -j "$jobs"

echo "== build and test (asan + ubsan)"
# Leaks fail the suite; scripts/lsan-suppressions.txt names the third-party ones we cannot free.
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
export LSAN_OPTIONS="suppressions=$PWD/scripts/lsan-suppressions.txt:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
scripts/build.sh asan
ctest --test-dir build/asan --output-on-failure -j "$jobs"

echo "== fuzz (short runs)"
# The fuzzers' own leak check stays off for these short runs, as before.
export ASAN_OPTIONS="detect_leaks=0:abort_on_error=1"
scripts/build.sh fuzz
scripts/fuzz.sh 5
