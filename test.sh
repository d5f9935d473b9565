#!/usr/bin/env bash
# Installs what is missing, checks the format, builds and runs every test: once
# normally (then clang-tidy over the changed sources, see scripts/tidy.sh), once
# under AddressSanitizer and UndefinedBehaviorSanitizer; then the device tests
# under ThreadSanitizer and the fuzz targets for a bounded time each
# (VARNELO_FUZZ_SECONDS, default 60). Before the tests, the README's own steps
# are followed: ./run.sh and the Debian package (scripts/readme-check.sh).
# The normal build compiles every source on its own (no unity batches), so a
# source that lacks an include fails here as it fails in ./run.sh's build; the
# sanitizer build is a unity build (several sources per compiler run, which
# catches names clashing between files). Both treat warnings as errors: the
# normal one with GCC, the sanitizer one with clang.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh
scripts/format-check.sh
# Most tests wait on a sound server, a timer or another process, not on the
# processor: three per core keep both cores busy.
jobs=$(( $(nproc) * 3 ))
scripts/build.sh build-test -DCMAKE_UNITY_BUILD=OFF -DVARNELO_QUICK_COMPILE=ON -DVARNELO_WERROR=ON \
    -DVARNELO_BUILD_TESTS=ON -DVARNELO_BUILD_BENCH=ON -DVARNELO_PREVIEW_TOOLS=ON
scripts/readme-check.sh build-test
(cd build-test && ctest --output-on-failure -j"$jobs")
scripts/tidy.sh build-test
# Clang brings a second compiler's warnings and reading of the language, and
# compiles the sanitizer build in two thirds of GCC's time.
scripts/build.sh build-asan -DCMAKE_UNITY_BUILD=ON -DVARNELO_QUICK_COMPILE=ON -DVARNELO_WERROR=ON \
    -DVARNELO_SANITIZE=ON -DVARNELO_BUILD_BENCH=OFF -DVARNELO_PREVIEW_TOOLS=OFF \
    -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14
(cd build-asan && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
    LSAN_OPTIONS=suppressions=$PWD/../tests/support/lsan.supp ctest --output-on-failure -j"$jobs")
scripts/tsan.sh build-tsan
scripts/fuzz.sh build-fuzz
