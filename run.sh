#!/usr/bin/env bash
# Installs what is missing, builds Varnelo (the program alone, into build/) and
# starts it.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh
scripts/build-program.sh build
exec build/bin/varnelo "$@"
