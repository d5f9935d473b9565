#!/usr/bin/env bash
# Does what the README tells a new user to do, on this checkout, and fails
# where they would:
#  - ./run.sh as it stands (installs what is missing, builds build/ with
#    scripts/build-program.sh, starts Varnelo) under Xvfb with the simulated
#    sound server: the main window must be shown and the program leave cleanly;
#  - the package steps on that tree: `cpack -G DEB` in build/, then the
#    install tests of the test tree $1 (default build-test/) check that
#    package and `cmake --install build` into a prefix; apt installs the
#    package and the menu entry's command starts the installed program.
#    The install is real only with VARNELO_INSTALL_PACKAGE=1 as root (.ci/run
#    sets it; the package is purged again afterwards); otherwise apt only
#    simulates it and the unpacked package is started instead.
set -euo pipefail
cd "$(dirname "$0")/.."
tests=${1:-build-test}
scratch=$(mktemp -d)
installed=0
starts=0
cleanup() {
    if [ "$installed" = 1 ]; then
        DEBIAN_FRONTEND=noninteractive apt-get purge -y -q varnelo >/dev/null || true
    fi
    rm -rf "$scratch"
}
trap cleanup EXIT
fail() {
    echo "readme-check: $*" >&2
    exit 1
}

# The programs get homes of their own below; the compiler cache stays the
# caller's.
if command -v ccache >/dev/null; then
    CCACHE_DIR=${CCACHE_DIR:-$(ccache -k cache_dir)}
    export CCACHE_DIR
fi

# start_program WHAT COMMAND...: runs the command under a display of its own,
# as a desktop start with a fresh home, configuration and runtime directory,
# no Wayland, no session bus, a system bus that leads nowhere and the
# simulated sound server. Varnelo must end its show sequence with its windows
# up ("ready", the last line it writes) and quit with status 0.
start_program() {
    local what=$1
    shift
    local home=$scratch/start$((++starts))
    mkdir -p "$home/config" "$home/runtime"
    chmod 700 "$home/runtime"
    local status=0
    env -u QT_QPA_PLATFORM -u WAYLAND_DISPLAY -u DBUS_SESSION_BUS_ADDRESS \
        HOME="$home" XDG_CONFIG_HOME="$home/config" XDG_RUNTIME_DIR="$home/runtime" \
        VARNELO_SOUND_SERVER=simulated VARNELO_STARTUP_PROBE=exit \
        DBUS_SYSTEM_BUS_ADDRESS=unix:path=/nonexistent/varnelo-no-system-bus \
        timeout 1800 xvfb-run -a -s "-screen 0 1280x1024x24" "$@" | tee "$home.out" ||
        status=${PIPESTATUS[0]}
    local last
    last=$(tail -n 1 "$home.out")
    [ "$status" = 0 ] && [ "$last" = ready ] ||
        fail "$what did not show Varnelo's windows and leave cleanly (status $status, last line '$last')"
    echo "readme-check: $what showed Varnelo's windows and left cleanly"
}

start_program "./run.sh" ./run.sh

(cd build && cpack -G DEB)
debs=(build/varnelo_*.deb)
[ ${#debs[@]} = 1 ] && [ -f "${debs[0]}" ] || fail "cpack in build/ did not write one varnelo_*.deb"
deb=$PWD/${debs[0]}

# The files, their layout, the dependencies and the installed program's start.
VARNELO_INSTALL_TREE=$PWD/build VARNELO_PACKAGE=$deb QT_QPA_PLATFORM=offscreen \
    "$tests/bin/varnelo_install_tests" --gtest_filter='Installed.*:*InstalledFileValid.*:Package.*'

entry=usr/share/applications/com.example.varnelo.desktop
if [ "${VARNELO_INSTALL_PACKAGE:-0}" = 1 ] && [ "$(id -u)" = 0 ]; then
    dpkg-query -W -f='${Status}' varnelo 2>/dev/null | grep -q "install ok installed" &&
        fail "varnelo is installed on this machine already; the check would replace it"
    installed=1
    DEBIAN_FRONTEND=noninteractive apt-get install -y -q "$deb"
    root=/
else
    # Resolves the dependencies as the real install would.
    apt-get install --simulate -q "$deb" >/dev/null
    root=$scratch/unpacked
    dpkg-deb -x "$deb" "$root"
fi
# The menu's command: the entry's Exec line without its field codes, found on
# the PATH as the desktop finds it.
command=$(sed -n 's/^Exec=//p' "$root/$entry" | head -n 1 | sed -e 's/ *%[A-Za-z]//g' -e 's/%%/%/g')
[ -n "$command" ] || fail "$entry has no Exec line"
start_program "menu command ($command)" env PATH="$root/usr/bin:$PATH" sh -c "$command"
