#!/usr/bin/env bash
# ThreadSanitizer over the sound-server device tests, the program's one
# cross-thread code: builds only their targets into $1 (default build-tsan)
# and runs them against the tests' private pulse daemon.
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${1:-build-tsan}
cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVARNELO_TSAN=ON \
    -DVARNELO_BUILD_BENCH=OFF -DCMAKE_UNITY_BUILD=ON -DVARNELO_QUICK_COMPILE=ON
cmake --build "$dir" --target test_devices_simulated test_devices_pulse test_devices_no_server
# The simulated hour of capture runs on a manual clock in one thread: under
# ThreadSanitizer it takes minutes and checks no cross-thread code.
supp=$PWD/tests/support/tsan.supp
(cd "$dir" && TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 suppressions=$supp" \
    ctest --output-on-failure -L devices -E AnHourOfCapture)
