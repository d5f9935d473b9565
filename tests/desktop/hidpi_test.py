#!/usr/bin/env python3
"""Varnelo at the scale factors of HiDPI desktops, on X11 (Xvfb).

With QT_SCALE_FACTOR=SCALE the program works in logical pixels while the X
server sees device pixels. Checked with real pointer input (xdotool):
the windows' sizes and the docked list in device pixels; a click at the
drawn place of a button works it; the list tears away and snaps back on
within 5 logical pixels; a dragged main window takes the docked list along;
and the skin is drawn at the device's resolution, not a scaled-up picture.

Usage: hidpi_test.py PATH/TO/varnelo SCALE [SCREENSHOT.png]
"""
import os
import re
import subprocess
import sys
import tempfile
import time

from wayland_test import LIST_SIZE, MAIN_SIZE, TIMEOUT, Session, drag, fail, wait_for, xdotool

MAIN_AT = (326, 227)


def visible_windows(display):
    """The program's mapped windows: {name: (x, y, width, height)} in device pixels."""
    found = {}
    ids = subprocess.run(["xdotool", "search", "--onlyvisible", "--classname", "varnelo"],
                         env=dict(os.environ, DISPLAY=display), capture_output=True, text=True)
    for wid in ids.stdout.split():
        info = subprocess.run(["xwininfo", "-id", wid, "-display", display],
                              capture_output=True, text=True).stdout
        name = re.search(r'xwininfo: Window id: \S+ "([^"]*)"', info)
        values = {key: int(value) for key, value in re.findall(
            r"(Absolute upper-left X|Absolute upper-left Y|Width|Height):\s+(-?\d+)", info)}
        if name and len(values) == 4:
            found[name.group(1)] = (values["Absolute upper-left X"],
                                    values["Absolute upper-left Y"], values["Width"],
                                    values["Height"])
    return found


def scaled(value, scale):
    return int(round(value * scale))


def docked(windows, scale, aligned=False):
    """The list's top is the main window's bottom (`aligned`: their left
    edges too), in logical pixels: at a fractional scale, positions and
    sizes are rounded to device pixels each on its own."""
    main, listed = windows.get("Varnelo"), windows.get("List")
    if not main or not listed:
        return False
    logical = [int(round(v / scale)) for v in main + listed]
    return logical[5] == logical[1] + MAIN_SIZE[1] and (not aligned or logical[4] == logical[0])


def device_blocks_differ(image_path, size):
    """The share of 2x2 pixel blocks that are not of one colour."""
    raw = subprocess.run(["convert", image_path, "-depth", "8", "rgb:-"], capture_output=True,
                         check=True).stdout
    width, height = size
    differing = total = 0
    for y in range(0, height - 1, 2):
        for x in range(0, width - 1, 2):
            a = raw[(y * width + x) * 3:(y * width + x) * 3 + 3]
            b = raw[(y * width + x + 1) * 3:(y * width + x + 1) * 3 + 3]
            c = raw[((y + 1) * width + x) * 3:((y + 1) * width + x) * 3 + 3]
            d = raw[((y + 1) * width + x + 1) * 3:((y + 1) * width + x + 1) * 3 + 3]
            total += 1
            differing += not (a == b == c == d)
    return differing / total


def main():
    program, scale = sys.argv[1], float(sys.argv[2])
    screenshot = sys.argv[3] if len(sys.argv) > 3 else None
    with tempfile.TemporaryDirectory() as workdir:
        session = Session(workdir)
        try:
            run(session, program, scale, workdir, screenshot)
        finally:
            session.stop()
    print("PASS: scale %g" % scale)


def run(session, program, scale, workdir, screenshot):
    display = session.start_xvfb("2560x1600")  # room for both windows at 2x
    session.start_program(program, DISPLAY=display, QT_SCALE_FACTOR="%g" % scale)
    windows = wait_for("both windows, docked", lambda: (
        lambda w: w if docked(w, scale, aligned=True) else None)(visible_windows(display)))
    main = windows["Varnelo"]
    logical = {name: tuple(int(round(v / scale)) for v in w) for name, w in windows.items()}
    if logical["Varnelo"] != MAIN_AT + MAIN_SIZE or logical["List"][2:] != LIST_SIZE:
        fail("at scale %g the windows are %r" % (scale, windows))

    if scale == 2:
        # A picture drawn at 1x and scaled up has only one-coloured 2x2
        # blocks; the skin drawn for the device has edges inside them.
        # The window is mapped before its first paint has reached the
        # screen (slower under the sanitizers): the picture is taken again
        # until the skin is there or the time is up.
        shot = os.path.join(workdir, "main.png")
        deadline = time.monotonic() + TIMEOUT
        while True:
            subprocess.run(["import", "-display", display, "-window", "root", "-crop",
                            "%dx%d+%d+%d" % (main[2], main[3], main[0], main[1]), shot],
                           check=True)
            share = device_blocks_differ(shot, main[2:])
            if share >= 0.05:
                break
            if time.monotonic() > deadline:
                fail("the skin looks scaled up: only %.1f%% of 2x2 blocks hold an edge" % (
                    share * 100))
            time.sleep(0.1)

    if screenshot:
        both = visible_windows(display)
        left, top = both["Varnelo"][0], both["Varnelo"][1]
        width = max(both["Varnelo"][2], both["List"][2])
        height = both["List"][1] + both["List"][3] - top
        subprocess.run(["import", "-display", display, "-window", "root", "-crop",
                        "%dx%d+%d+%d" % (width, height, left, top), "+repage", screenshot],
                       check=True)

    def at(window, x, y):
        return (window[0] + scaled(x, scale), window[1] + scaled(y, scale))

    # A click at the drawn "list" button hides the list; another shows it,
    # docked again.
    for shown in (False, True):
        x, y = at(main, 219, 191)
        xdotool(display, "mousemove", str(x), str(y), "sleep", "0.1", "click", "1")
        wait_for("the list %s" % ("shown" if shown else "hidden"),
                 lambda: ("List" in visible_windows(display)) == shown, timeout=10)
    wait_for("the list docked again",
             lambda: docked(visible_windows(display), scale, aligned=True), timeout=10)

    # The list tears away by its title bar, then snaps back on within 5
    # logical pixels.
    listed = visible_windows(display)["List"]
    drag(display, at(listed, 200, 12), (0, scaled(40, scale)))
    def torn_away():
        windows = visible_windows(display)
        tops = [int(round(w[1] / scale)) for w in (windows["Varnelo"], windows["List"])]
        return windows["List"] if tops[1] == tops[0] + MAIN_SIZE[1] + 40 else None
    listed = wait_for("the list torn away, 40 pixels off", torn_away, timeout=10)
    drag(display, at(listed, 200, 12), (scaled(30, scale), -scaled(37, scale)),
         settle=scaled(2, scale))
    wait_for("the list snapped back on", lambda: docked(visible_windows(display), scale),
             timeout=10)

    # The main window dragged by its title bar takes the docked list along.
    main = visible_windows(display)["Varnelo"]
    drag(display, at(main, 150, 12), (scaled(60, scale), scaled(30, scale)))
    wait_for("the pair moved as one", lambda: (lambda w: docked(w, scale) and w["Varnelo"][:2] != main[
        :2])(visible_windows(display)), timeout=10)


if __name__ == "__main__":
    main()
