#!/usr/bin/env python3
"""Varnelo in Wayland sessions: the real program under its own weston.

Each case starts its own weston (and, where it needs one, X server) in a
private runtime folder, runs the program on the simulated sound server and
reads what the compositor sees: its scene graph (weston-debug scene-graph:
every window's role, title and place on the screen), its protocol log and
its X11 window manager's log.

  wayland-only    weston's headless backend, no X11: the program is a native
                  Wayland client; its two skinned windows are one window,
                  the list docked under the main window.
  with-xwayland   weston's headless backend with XWayland, as GNOME offers
                  it: the program runs on X11 (nothing set by the user), its
                  windows are X11 windows and it docks the list window under
                  the main window.
  user-wayland    the same session with QT_QPA_PLATFORM=wayland: the user's
                  choice wins.
  no-x-server     WAYLAND_DISPLAY and a DISPLAY where no X server listens:
                  native Wayland, at once.
  compositor-move weston's headless backend has no seat (no pointer), so a
                  compositor move cannot start there; its X11 backend under
                  Xvfb has one, fed by xdotool: drags of the title bars and
                  the background move the window through the compositor
                  (xdg_toplevel.move) and a click after them still works.

Usage: wayland_test.py PATH/TO/varnelo CASE
"""
import os
import re
import select
import signal
import subprocess
import sys
import tempfile
import time

TIMEOUT = 30.0
SOCKET = "varnelo-wl"
MAIN_SIZE = (383, 207)
LIST_SIZE = (580, 246)
JOINED_SIZE = (580, MAIN_SIZE[1] + LIST_SIZE[1])


def fail(message):
    print("FAIL: " + message, file=sys.stderr)
    sys.exit(1)


def wait_for(what, found, timeout=TIMEOUT):
    """Asks found() until it answers, within timeout."""
    deadline = time.monotonic() + timeout
    while True:
        answer = found()
        if answer:
            return answer
        if time.monotonic() > deadline:
            fail("timed out waiting for " + what)
        time.sleep(0.05)


class Session:
    """A weston of its own, and the processes started in it."""

    def __init__(self, workdir):
        self.workdir = workdir
        self.processes = []
        self.runtime = os.path.join(workdir, "runtime")
        self.log = os.path.join(workdir, "weston.log")
        for name in ("runtime", "config", "home"):
            os.makedirs(os.path.join(workdir, name), mode=0o700, exist_ok=True)
        self.env = dict(os.environ, XDG_RUNTIME_DIR=self.runtime,
                        XDG_CONFIG_HOME=os.path.join(workdir, "config"),
                        HOME=os.path.join(workdir, "home"),
                        VARNELO_SOUND_SERVER="simulated", VARNELO_STARTUP_PROBE="print")
        for key in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "QT_SCALE_FACTOR"):
            self.env.pop(key, None)

    def start(self, command, env=None, **kwargs):
        process = subprocess.Popen(command, env=env or self.env, **kwargs)
        self.processes.append(process)
        return process

    def start_xvfb(self, size="1280x1024"):
        xvfb = self.start(["Xvfb", "-displayfd", "1", "-screen", "0", size + "x24",
                           "-nolisten", "tcp"], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        line = xvfb.stdout.readline().decode().strip()
        if not line:
            fail("Xvfb did not start")
        return ":" + line

    def start_weston(self, backend, options=(), x_display=None):
        env = dict(self.env)
        if x_display:
            env["DISPLAY"] = x_display
        self.start(["weston", "--backend=" + backend, "--socket=" + SOCKET, "--no-config",
                    "--debug", "--log=" + self.log, "--logger-scopes=log,proto,xwm-wm-x11",
                    *options], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        wait_for("weston's socket",
                 lambda: os.path.exists(os.path.join(self.runtime, SOCKET)))
        self.env["WAYLAND_DISPLAY"] = SOCKET

    def xwayland_display(self):
        found = wait_for("weston's X server", lambda: re.search(
            r"xserver listening on display (:\d+)", self.read_log()))
        return found.group(1)

    def read_log(self):
        try:
            with open(self.log, encoding="utf-8", errors="replace") as log:
                return log.read()
        except FileNotFoundError:
            return ""

    def start_program(self, program, **settings):
        env = dict(self.env)
        for key, value in settings.items():
            if value is None:
                env.pop(key, None)
            else:
                env[key] = value
        app = self.start([program], env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        ready, _, _ = select.select([app.stdout], [], [], TIMEOUT)
        line = app.stdout.readline().decode().strip() if ready else ""
        if line != "ready":
            app.kill()
            fail("the program did not come up (%r): %s" % (line, app.stderr.read().decode()))
        return app

    def windows(self):
        """The compositor's top-level windows: (role, title, x, y, width, height)."""
        run = subprocess.run(["weston-debug", "scene-graph"], env=self.env, capture_output=True,
                             timeout=TIMEOUT, text=True)
        found = []
        for match in re.finditer(
                r"View \d+ \(role ([^,]+), PID \d+, surface ID \d+, (.*?), 0x[0-9a-f]+\):\s*"
                r"position: \((-?\d+), (-?\d+)\) -> \((-?\d+), (-?\d+)\)", run.stdout):
            role, what, x1, y1, x2, y2 = match.groups()
            x1, y1, x2, y2 = int(x1), int(y1), int(x2), int(y2)
            found.append((role, what, x1, y1, x2 - x1, y2 - y1))
        return found

    def program_windows(self):
        return [w for w in self.windows() if "com.example.varnelo" in w[1]]

    def stop(self):
        for process in reversed(self.processes):
            if process.poll() is None:
                process.send_signal(signal.SIGTERM)
                try:
                    process.wait(10)
                except subprocess.TimeoutExpired:
                    process.kill()
                    process.wait()


def x11_windows(display):
    """The named top-level windows of an X server: {name: (x, y, width, height)}."""
    run = subprocess.run(["xwininfo", "-root", "-tree", "-display", display],
                         capture_output=True, text=True, timeout=TIMEOUT)
    windows = {}
    for match in re.finditer(r'0x[0-9a-f]+ "([^"]*)": \("varnelo" "varnelo"\)\s+'
                             r"(\d+)x(\d+)\+-?\d+\+-?\d+\s+\+(-?\d+)\+(-?\d+)", run.stdout):
        name, w, h, x, y = match.groups()
        windows[name] = (int(x), int(y), int(w), int(h))
    return windows


def joined_window(session):
    """The one Wayland window holding both skinned windows, once it has both."""
    def shown():
        windows = session.program_windows()
        return windows if [w[4:] for w in windows] == [JOINED_SIZE] else None
    windows = wait_for("one window of %dx%d" % JOINED_SIZE, shown)
    role, what, x, y, _, _ = windows[0]
    if role != "xdg_toplevel" or "'Varnelo'" not in what:
        fail("the program's window is %s %s" % (role, what))
    return x, y


def case_wayland_only(session, program):
    session.start_weston("headless-backend.so", ["--width=1280", "--height=1024"])
    session.start_program(program)
    joined_window(session)
    if "xdg_toplevel" not in session.read_log():
        fail("no xdg_toplevel in weston's protocol log")


def case_with_xwayland(session, program):
    session.start_weston("headless-backend.so", ["--width=1280", "--height=1024", "--xwayland"])
    display = session.xwayland_display()
    # What GNOME's session hands a program: both displays, no platform set.
    session.start_program(program, DISPLAY=display)
    windows = wait_for("the X11 windows Varnelo and List", lambda: (
        lambda w: w if {"Varnelo", "List"} <= w.keys() else None)(x11_windows(display)))
    if windows["Varnelo"][2:] != MAIN_SIZE or windows["List"][2:] != LIST_SIZE:
        fail("the X11 windows are %r" % windows)
    if session.program_windows():
        fail("the program also made Wayland windows: %r" % session.program_windows())
    # weston's X11 window manager places top-level windows itself and
    # leaves their requests aside (GNOME's honours them): what can be seen
    # here is that the program asked for the list under the main window.
    def docking_requested():
        main = x11_windows(display)["Varnelo"]
        wanted = {(326, 227 + MAIN_SIZE[1]), (main[0], main[1] + MAIN_SIZE[1])}
        asked = {(int(x), int(y)) for x, y in re.findall(
            r"XCB_CONFIGURE_REQUEST \(window \d+\) (-?\d+),(-?\d+) @ %dx%d" % LIST_SIZE,
            session.read_log())}
        return asked & wanted
    wait_for("a request to put the list window under the main window", docking_requested)


def case_user_wayland(session, program):
    session.start_weston("headless-backend.so", ["--width=1280", "--height=1024", "--xwayland"])
    display = session.xwayland_display()
    session.start_program(program, DISPLAY=display, QT_QPA_PLATFORM="wayland")
    joined_window(session)
    if x11_windows(display):
        fail("X11 windows although the user chose Wayland: %r" % x11_windows(display))


def case_no_x_server(session, program):
    session.start_weston("headless-backend.so", ["--width=1280", "--height=1024"])
    # A display number no X server uses (lock files name the used ones).
    number = next(n for n in range(150, 400) if not os.path.exists("/tmp/.X%d-lock" % n)
                  and not os.path.exists("/tmp/.X11-unix/X%d" % n))
    app = session.start_program(program, DISPLAY=":%d" % number)
    joined_window(session)
    app.terminate()
    errors = app.communicate(timeout=TIMEOUT)[1].decode()
    if "could not connect to display" in errors:
        fail("the program tried the missing X server: " + errors)


def xdotool(display, *steps):
    subprocess.run(["xdotool", *steps], env=dict(os.environ, DISPLAY=display), check=True,
                   timeout=TIMEOUT)


def drag(display, start, by, settle=0):
    """A left-button drag in small steps, as a hand makes it; `settle`
    pixels further to the right at its end (moves decide the docking where
    the pointer arrives, at the next move)."""
    x, y = start
    xdotool(display, "mousemove", str(x), str(y), "sleep", "0.1", "mousedown", "1")
    steps = 8
    for i in range(1, steps + 1):
        xdotool(display, "mousemove", str(x + by[0] * i // steps), str(y + by[1] * i // steps),
                "sleep", "0.05")
    if settle:
        xdotool(display, "mousemove", str(x + by[0] + settle), str(y + by[1]), "sleep", "0.05")
    xdotool(display, "sleep", "0.1", "mouseup", "1")


def case_compositor_move(session, program):
    display = session.start_xvfb()
    # Its output fills an X window at the X screen's top left: screen and
    # compositor coordinates are the same.
    session.start_weston("x11-backend.so", ["--use-pixman", "--width=1024", "--height=768"],
                         x_display=display)
    # weston's X11 backend moves its pointer by the X pointer's steps, from
    # where it last saw it, and holds it inside its output: a pointer
    # already inside at its start is off by where that was. Pushing it
    # against two opposite corners makes both the same.
    for corner in ((0, 0), (1023, 767)):
        xdotool(display, "mousemove", str(corner[0]), str(corner[1]), "sleep", "0.1")
    session.start_program(program)
    at = joined_window(session)

    def moved_to(expected):
        wait_for("the window at %r" % (expected,),
                 lambda: session.program_windows() and session.program_windows()[0][2:4]
                 == expected, timeout=10)

    def moves():
        return len(re.findall(r"rq xdg_toplevel@\d+\.move\(wl_seat@\d+, \d+\)",
                              session.read_log()))

    steps = [
        ("the main window's title bar", (150, 12), (120, 80)),
        ("the list window's title bar", (200, MAIN_SIZE[1] + 12), (-60, 40)),
        ("the main window's background", (5, 140), (30, -50)),
        ("the list window's background", (12, MAIN_SIZE[1] + 100), (-40, -30)),
    ]
    for what, offset, by in steps:
        before = moves()
        drag(display, (at[0] + offset[0], at[1] + offset[1]), by)
        at = (at[0] + by[0], at[1] + by[1])
        try:
            moved_to(at)
        except SystemExit:
            fail("a drag of %s did not move the window by %r: %r" % (
                what, by, session.program_windows()))
        if moves() != before + 1:
            fail("a drag of %s sent %d compositor moves" % (what, moves() - before))
    # The compositor kept the releases: a click still works after the drags.
    xdotool(display, "mousemove", str(at[0] + 219), str(at[1] + 191), "sleep", "0.1",
            "click", "1")
    wait_for("the window without the list", lambda: [
        w[4:] for w in session.program_windows()] == [MAIN_SIZE], timeout=10)


CASES = {
    "wayland-only": case_wayland_only,
    "with-xwayland": case_with_xwayland,
    "user-wayland": case_user_wayland,
    "no-x-server": case_no_x_server,
    "compositor-move": case_compositor_move,
}


def main():
    program, case = sys.argv[1], sys.argv[2]
    with tempfile.TemporaryDirectory() as workdir:
        session = Session(workdir)
        try:
            CASES[case](session, program)
        finally:
            session.stop()
    print("PASS: " + case)


if __name__ == "__main__":
    main()
