#!/usr/bin/env bash
# Fails when a C++ file of the tree differs from what clang-format makes of it
# (.clang-format); lists the files. `scripts/format-check.sh --fix` rewrites them.
set -euo pipefail
cd "$(dirname "$0")/.."
format=${CLANG_FORMAT:-clang-format-14}
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    mapfile -t files < <(git ls-files '*.cpp' '*.h')
else
    mapfile -t files < <(find . -path './build*' -prune -o -type f \( -name '*.cpp' -o -name '*.h' \) -print)
fi
[ ${#files[@]} -gt 0 ] || exit 0
if [ "${1:-}" = --fix ]; then
    "$format" -i "${files[@]}"
    exit 0
fi
# One run over all files; each violation is reported as "path:line:col: warning".
report=$("$format" --dry-run "${files[@]}" 2>&1) || { echo "$report" >&2; exit 1; }
bad=$(grep -o '^[^:]*:[0-9]*:[0-9]*: warning' <<<"$report" | cut -d: -f1 | sort -u || true)
if [ -n "$bad" ]; then
    echo "Not formatted as .clang-format says (fix: scripts/format-check.sh --fix):" >&2
    sed 's/^/  /' <<<"$bad" >&2
    exit 1
fi
