#!/usr/bin/env bash
# Installs what is missing, builds and runs every test headless: the normal build, then the
# same suite under AddressSanitizer + UndefinedBehaviorSanitizer, then a short run of each fuzzer.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh

export QT_QPA_PLATFORM=offscreen
jobs="$(nproc)"

echo "== build and test (default)"
scripts/build.sh default
ctest --test-dir build/default --output-on-failure -j "$jobs"

echo "== build and test (asan + ubsan)"
export ASAN_OPTIONS="detect_leaks=0:abort_on_error=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
scripts/build.sh asan
ctest --test-dir build/asan --output-on-failure -j "$jobs"

echo "== fuzz (short runs)"
scripts/build.sh fuzz
scripts/fuzz.sh 5
