#!/usr/bin/env bash
# Runs a command as a Wayland client of a weston of its own (headless
# backend, pixman renderer) in a private runtime folder, then stops weston.
#   weston-run.sh COMMAND [ARGUMENT...]   -> the command's exit status
set -eu
dir=$(mktemp -d)
chmod 700 "$dir"
weston_pid=
cleanup() {
    [ -z "$weston_pid" ] || kill "$weston_pid" 2>/dev/null || true
    [ -z "$weston_pid" ] || wait "$weston_pid" 2>/dev/null || true
    rm -rf "$dir"
}
trap cleanup EXIT
XDG_RUNTIME_DIR="$dir" weston --backend=headless-backend.so --use-pixman --width=1280 \
    --height=1024 --socket=varnelo-wl --no-config --log="$dir/weston.log" \
    </dev/null >/dev/null 2>&1 &
weston_pid=$!
# Ready once its socket is there.
for _ in $(seq 1 200); do
    [ -S "$dir/varnelo-wl" ] && break
    kill -0 "$weston_pid" 2>/dev/null || { cat "$dir/weston.log" >&2; exit 1; }
    sleep 0.05
done
[ -S "$dir/varnelo-wl" ] || { echo "weston did not come up" >&2; exit 1; }
# The headless backend has no seat. Qt 6.4's Wayland text-input context
# then fails on the first text cursor it draws (a null input device); a
# desktop always has a seat. The compose input context stands in for it.
status=0
env -u DISPLAY XDG_RUNTIME_DIR="$dir" WAYLAND_DISPLAY=varnelo-wl QT_QPA_PLATFORM=wayland \
    QT_IM_MODULE=compose "$@" || status=$?
exit $status
