#!/usr/bin/env bash
# Runs clang-tidy (.clang-tidy) over the C++ sources changed since the branch
# left $VARNELO_TIDY_BASE (default main), or by the last commit when HEAD is
# that base, or over every source with
# VARNELO_TIDY_ALL=1; then its naming check alone over every source (a name
# declared in a header is checked wherever the header is read), unless
# VARNELO_TIDY_NAMES=0. $1 is a built tree (default build-test/): its compile commands
# and generated moc files are used; for a unity build each source gets the
# command of the unity file that includes it.
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${1:-build-test}
db=$dir/tidy
mkdir -p "$db"
scripts/compile-db.py "$dir/compile_commands.json" "$db/compile_commands.json"
if [ "${VARNELO_TIDY_ALL:-0}" = 1 ]; then
    mapfile -t files < <(git ls-files '*.cpp')
else
    # Outside a git checkout nothing has changed. On the base itself (main,
    # as CI checks it out) the last commit's sources are checked: what landed.
    base=$(git merge-base HEAD "${VARNELO_TIDY_BASE:-main}" 2>/dev/null) || base=
    [ -n "$base" ] || { echo "clang-tidy: no base to compare with"; exit 0; }
    if [ "$base" = "$(git rev-parse HEAD)" ]; then
        base=$(git rev-parse -q --verify HEAD^1) || { echo "clang-tidy: no earlier commit"; exit 0; }
    fi
    mapfile -t files < <(git diff --name-only --diff-filter=d "$base" -- '*.cpp')
fi
# Only what the build compiles (fuzz targets build with their own tree).
mapfile -t files < <(python3 -c '
import json, os, sys
known = {os.path.relpath(e["file"]) for e in json.load(open(sys.argv[1]))}
print("\n".join(f for f in sys.argv[2:] if f in known))' "$db/compile_commands.json" "${files[@]}")
if [ ${#files[@]} -gt 0 ] && [ -n "${files[0]}" ]; then
    echo "clang-tidy: ${#files[@]} files"
    printf '%s\n' "${files[@]}" | xargs -P "$(nproc)" -n 4 clang-tidy-14 -p "$db" --quiet
else
    echo "clang-tidy: no changed sources"
fi
[ "${VARNELO_TIDY_NAMES:-1}" = 1 ] || exit 0
mapfile -t all < <(python3 -c '
import json, os, sys
known = {os.path.relpath(e["file"]) for e in json.load(open(sys.argv[1]))}
print("\n".join(sorted(f for f in known if not f.startswith(".."))))' "$db/compile_commands.json" | grep -v "^$dir/")
echo "clang-tidy names: ${#all[@]} files"
printf '%s\n' "${all[@]}" | xargs -P "$(nproc)" -n 4 clang-tidy-14 -p "$db" --quiet \
    --checks='-*,readability-identifier-naming'
