#!/usr/bin/env bash
# Builds the program as users get it into $1 (default build/): no tests, no
# benchmarks, no developer tools, every source compiled on its own with no
# shared precompiled headers. Every option is given, so that a tree configured
# otherwise before cannot change what is built. ./run.sh, the README's package
# steps and scripts/readme-check.sh build with it.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/build.sh "${1:-build}" \
    -DCMAKE_UNITY_BUILD=OFF -DVARNELO_QUICK_COMPILE=OFF \
    -DVARNELO_BUILD_TESTS=OFF -DVARNELO_BUILD_BENCH=OFF -DVARNELO_PREVIEW_TOOLS=OFF \
    -DVARNELO_WERROR=OFF -DVARNELO_SANITIZE=OFF -DVARNELO_TSAN=OFF -DVARNELO_FUZZ=OFF
