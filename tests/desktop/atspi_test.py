#!/usr/bin/env python3
"""A screen reader's view of Varnelo: the AT-SPI tree of the real program.

Starts its own X server (Xvfb), session bus and accessibility bus, runs the
program on the simulated sound server, finds the record button by name,
presses it through AT-SPI, reads the time label's text, and stops again.
Usage: atspi_test.py PATH/TO/varnelo
"""
import os
import re
import subprocess
import sys
import tempfile
import time
import warnings

TIMEOUT = 30.0


def fail(message):
    print("FAIL: " + message, file=sys.stderr)
    sys.exit(1)


def read_line(stream, what):
    line = stream.readline()
    if not line:
        fail("no answer from " + what)
    return line.decode().strip()


def start_services(workdir):
    """Xvfb on a free display, a session bus and the accessibility bus."""
    processes = []
    xvfb = subprocess.Popen(
        ["Xvfb", "-displayfd", "1", "-screen", "0", "1280x1024x24", "-nolisten", "tcp"],
        stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    processes.append(xvfb)
    display = ":" + read_line(xvfb.stdout, "Xvfb")
    bus = subprocess.Popen(
        ["dbus-daemon", "--session", "--nofork", "--print-address=1"],
        stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    processes.append(bus)
    address = read_line(bus.stdout, "dbus-daemon")
    env = dict(os.environ, DISPLAY=display, DBUS_SESSION_BUS_ADDRESS=address,
               XDG_RUNTIME_DIR=os.path.join(workdir, "runtime"),
               XDG_CONFIG_HOME=os.path.join(workdir, "config"),
               HOME=os.path.join(workdir, "home"),
               NO_AT_BRIDGE="0", GTK_A11Y="atspi")
    for key in ("XDG_RUNTIME_DIR", "XDG_CONFIG_HOME", "HOME"):
        os.makedirs(env[key], mode=0o700, exist_ok=True)
    launcher = subprocess.Popen(
        ["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"],
        env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    processes.append(launcher)
    return env, processes


def main():
    program = sys.argv[1]
    with tempfile.TemporaryDirectory() as workdir:
        env, processes = start_services(workdir)
        try:
            run(program, env)
        finally:
            for process in reversed(processes):
                process.terminate()
                process.wait(10)


class Accessibility:
    """The AT-SPI view of the session in env: its event loop, the program's
    tree and searches in it. Made once the session's services run."""

    def __init__(self, env):
        os.environ.update({k: env[k] for k in ("DISPLAY", "DBUS_SESSION_BUS_ADDRESS")})
        import gi
        gi.require_version("Atspi", "2.0")
        from gi.repository import Atspi, GLib
        self.Atspi, self.GLib = Atspi, GLib
        # The program talks to the accessibility bus the session bus names.
        self.wait_for("the accessibility bus", lambda: subprocess.run(
            ["dbus-send", "--session", "--print-reply", "--dest=org.a11y.Bus", "/org/a11y/bus",
             "org.a11y.Bus.GetAddress"], env=env, capture_output=True).returncode == 0)
        self.root = None

    def pump(self, seconds):
        """Runs the AT-SPI event loop for `seconds`."""
        context = self.GLib.MainContext.default()
        end = time.monotonic() + seconds
        while True:
            timer = self.GLib.timeout_source_new(max(1, int((end - time.monotonic()) * 1000)))
            timer.set_callback(lambda *_: False)
            timer.attach(context)
            context.iteration(True)
            while context.pending():
                context.iteration(False)
            if time.monotonic() >= end:
                return

    def wait_for(self, what, found, timeout=TIMEOUT):
        """Runs the AT-SPI event loop until found() answers, within timeout."""
        deadline = time.monotonic() + timeout
        while True:
            answer = found()
            if answer:
                return answer
            if time.monotonic() > deadline:
                fail("timed out waiting for " + what)
            self.pump(0.1)

    def find_program(self):
        """Waits until the program shows on the accessibility bus; its root."""
        self.Atspi.init()
        desktop = self.Atspi.get_desktop(0)

        def application():
            for i in range(desktop.get_child_count()):
                child = desktop.get_child_at_index(i)
                if child is not None and (child.get_name() or "").lower().startswith("varnelo"):
                    return child
            return None

        self.root = self.wait_for("varnelo on the accessibility bus", application)
        return self.root

    def find(self, role, matches, node=None):
        """The first node under `node` (the program's root) of `role` whose
        name `matches`; None when there is none."""
        node = node or self.root
        try:
            if node.get_role() == role and matches(node.get_name() or ""):
                return node
            for i in range(node.get_child_count()):
                child = node.get_child_at_index(i)
                if child is not None:
                    hit = self.find(role, matches, child)
                    if hit is not None:
                        return hit
        except self.GLib.Error:
            pass
        return None


def run(program, env):
    access = Accessibility(env)
    Atspi, wait_for, find = access.Atspi, access.wait_for, access.find
    app_env = dict(env, QT_QPA_PLATFORM="xcb", QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1",
                   QT_ACCESSIBILITY="1", VARNELO_SOUND_SERVER="simulated",
                   VARNELO_STARTUP_PROBE="print")
    app = subprocess.Popen([program], env=app_env, stdout=subprocess.PIPE)
    try:
        if read_line(app.stdout, "varnelo") != "ready":
            fail("the program did not come up")
        root = access.find_program()

        record = wait_for("the record button", lambda: find(
            Atspi.Role.PUSH_BUTTON, lambda name: name == "Record"))
        if record.get_n_actions() < 1:
            fail("the record button offers no action")
        # Debian 12's AT-SPI has no other call for an action's name yet.
        with warnings.catch_warnings():
            warnings.simplefilter("ignore", DeprecationWarning)
            names = [record.get_action_name(i) for i in range(record.get_n_actions())]
        press = next((i for i, n in enumerate(names) if n.lower() == "press"), None)
        if press is None:
            fail("the record button has no press action: %r" % names)
        bindings = record.get_key_binding(press)
        if "Ctrl+R" not in bindings:
            fail("the record button's key binding is %r" % bindings)
        buttons = []
        def collect(node):
            if node.get_role() == Atspi.Role.PUSH_BUTTON:
                buttons.append(node.get_name())
            for i in range(node.get_child_count()):
                collect(node.get_child_at_index(i))
        collect(root)
        for name in ("Pause", "Stop", "Play", "Join the listed files into one OGG file"):
            if name not in buttons:
                fail("no button named %r among %r" % (name, buttons))

        record.do_action(press)
        time_label = wait_for("the time label", lambda: find(
            Atspi.Role.LABEL, lambda name: re.fullmatch(r"Time: \d\d:\d\d:\d\d", name)))
        print("time label: " + time_label.get_name())
        # The label's text follows the recording as it goes on.
        wait_for("the time label to count", lambda: re.fullmatch(
            r"Time: 00:00:0[1-9]", time_label.get_name() or ""))
        print("time label: " + time_label.get_name())

        bar = find(Atspi.Role.SLIDER, lambda name: name == "Playback position")
        if bar is None:
            fail("no play bar slider")
        if bar.get_maximum_value() != 980:
            fail("the play bar's scale is not 0..980")

        stop = find(Atspi.Role.PUSH_BUTTON, lambda name: name == "Stop")
        stop.do_action(0)
        # The finished recording goes into the join list.
        line = read_line(app.stdout, "varnelo")
        if not line.startswith("listed: ") or not line.endswith(".OGG"):
            fail("expected the finished recording in the list, got %r" % line)
        print("PASS: pressed Record and Stop through AT-SPI; " + line)
    finally:
        app.terminate()
        app.wait(20)


if __name__ == "__main__":
    main()
