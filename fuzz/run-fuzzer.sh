#!/usr/bin/env bash
# Runs one fuzz target for a bounded time on a copy of its committed corpus.
# Usage: run-fuzzer.sh FUZZER CORPUS_DIR SECONDS FINDINGS_DIR
# A finding (crash, sanitizer report, abort, timeout) fails the run and is
# kept in FINDINGS_DIR; VARNELO_FUZZ_SECONDS overrides SECONDS.
set -euo pipefail
fuzzer=$1 corpus=$2 seconds=${VARNELO_FUZZ_SECONDS:-$3} findings=$4
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$findings"
cp -r "$corpus"/. "$work"/
exec "$fuzzer" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 -max_len=65536 \
    -print_final_stats=1 -artifact_prefix="$findings/" "$work"
