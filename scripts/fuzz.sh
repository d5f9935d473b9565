#!/usr/bin/env bash
# Builds the fuzz targets with clang into $1 (default build-fuzz/) and runs
# each for a bounded time: VARNELO_FUZZ_SECONDS (default 60) apiece.
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${1:-build-fuzz}
cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVARNELO_FUZZ=ON \
    -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 -DCMAKE_UNITY_BUILD=ON -DVARNELO_QUICK_COMPILE=ON \
    -DVARNELO_FUZZ_SECONDS="${VARNELO_FUZZ_SECONDS:-60}"
cmake --build "$dir"
# The targets' own names follow the program's convention (scripts/tidy.sh
# checks the rest).
mkdir -p "$dir/tidy"
scripts/compile-db.py "$dir/compile_commands.json" "$dir/tidy/compile_commands.json"
clang-tidy-14 -p "$dir/tidy" --quiet --checks='-*,readability-identifier-naming' fuzz/*.cpp
# The targets run side by side: the time bound holds for the whole step.
(cd "$dir" && LSAN_OPTIONS=suppressions=$PWD/../tests/support/lsan.supp \
    ctest --output-on-failure -L reliability -j3)
