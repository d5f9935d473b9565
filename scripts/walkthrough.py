#!/usr/bin/python3
"""Uses Varnelo as a user would and keeps screenshots of what was seen.

On its own X server (Xvfb) and its own PulseAudio daemon, whose null sink
plays a tone that the program records from the sink's monitor, it:
records by hand for a few seconds; lets a schedule window (stored as the
schedule dialog stores it) record on its own; opens the join list, joins the
listed files and a long one, stops the join while it runs; opens the tag
editor and the schedule dialog. Each step checks what the user would see or
get (the time label counting, the finished file in the list, a playable
output file) and saves a screenshot into OUTDIR.

Usage: scripts/walkthrough.py PATH/TO/varnelo OUTDIR
"""
import datetime
import os
import re
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "tests", "desktop"))
from atspi_test import Accessibility, fail, read_line, start_services  # noqa: E402

TIMEOUT = 60.0


def start_sound_server(env, processes):
    """A PulseAudio daemon of its own with a null sink playing a 440 Hz tone."""
    daemon = subprocess.Popen(
        ["pulseaudio", "--daemonize=no", "-n", "--exit-idle-time=-1", "--disallow-exit",
         "--log-target=stderr", "-L", "module-native-protocol-unix",
         "-L", "module-null-sink sink_name=walk"],
        env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    processes.append(daemon)
    deadline = time.monotonic() + TIMEOUT
    while subprocess.run(["pactl", "info"], env=env, capture_output=True).returncode != 0:
        if time.monotonic() > deadline:
            fail("the sound server did not come up")
        time.sleep(0.2)
    subprocess.run(["pactl", "set-default-source", "walk.monitor"], env=env, check=True)
    tone = subprocess.Popen(
        "ffmpeg -loglevel error -re -f lavfi -i sine=frequency=440:duration=900 "
        "-f s16le -ac 2 -ar 44100 - | pacat --format=s16le --channels=2 --rate=44100 -d walk",
        shell=True, env=env)
    processes.append(tone)


def store_schedule(env, begin, end):
    """The schedule dialog's stored copy: every day, the first window on."""
    folder = os.path.join(env["XDG_CONFIG_HOME"], "varnelo")
    os.makedirs(folder, exist_ok=True)
    out = os.path.join(env["HOME"], "out")
    os.makedirs(out, exist_ok=True)
    with open(os.path.join(folder, "Varn.ini"), "w") as ini:
        ini.write("[autorec]\nformat=1\ncb1=1\n")
        ini.write("begintime1=%s\nendtime1=%s\n" % (begin.strftime("%H:%M:%S"),
                                                    end.strftime("%H:%M:%S")))
        ini.write("begintime1c=1\nendtime1c=1\n")
        ini.write("[output]\ndir=%s\n" % out)
    return out


def main():
    program, outdir = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    os.makedirs(outdir, exist_ok=True)
    with tempfile.TemporaryDirectory() as workdir:
        env, processes = start_services(workdir)
        try:
            start_sound_server(env, processes)
            walk(program, outdir, env, workdir)
        finally:
            for process in reversed(processes):
                process.terminate()
                process.wait(10)


def walk(program, outdir, env, workdir):
    access = Accessibility(env)
    Atspi, pump = access.Atspi, access.pump

    def wait_for(what, found, timeout=TIMEOUT):
        return access.wait_for(what, found, timeout)

    def shot(name):
        path = os.path.join(outdir, name + ".png")
        subprocess.run(["import", "-window", "root", path], env=env, check=True)
        print("screenshot: " + path)

    now = datetime.datetime.now()
    begin = now + datetime.timedelta(seconds=50)
    end = begin + datetime.timedelta(seconds=20)
    out = store_schedule(env, begin, end)
    long_source = os.path.join(workdir, "long.wav")
    subprocess.run(["ffmpeg", "-loglevel", "error", "-f", "lavfi", "-i",
                    "sine=frequency=330:duration=1800", "-ac", "2", "-ar", "44100",
                    long_source], check=True)

    app_env = dict(env, QT_QPA_PLATFORM="xcb", QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1",
                   QT_ACCESSIBILITY="1", VARNELO_STARTUP_PROBE="print", LC_ALL="C", LANG="C")
    app = subprocess.Popen([program], env=app_env, stdout=subprocess.PIPE)
    try:
        if read_line(app.stdout, "varnelo") != "ready":
            fail("the program did not come up")
        access.find_program()
        find = access.find

        def press(name):
            button = wait_for("the button " + name,
                              lambda: find(Atspi.Role.PUSH_BUTTON, lambda n: n == name))
            # A click where the button is drawn, as the user clicks: a press
            # through AT-SPI would wait for a modal dialog it opens.
            box = button.get_extents(Atspi.CoordType.SCREEN)
            subprocess.run(["xdotool", "mousemove", str(box.x + box.width // 2),
                            str(box.y + box.height // 2), "click", "1"], env=env, check=True)
            print("clicked: " + name)

        def time_text():
            label = find(Atspi.Role.LABEL, lambda n: n.startswith("Time: "))
            return label.get_name() if label else ""

        def listed(what):
            line = read_line(app.stdout, "varnelo")
            if not line.startswith("listed: ") or not os.path.isfile(line[len("listed: "):]):
                fail("expected %s in the join list, got %r" % (what, line))
            print(line)
            return line[len("listed: "):]

        def duration(path):
            answer = subprocess.run(
                ["ffprobe", "-v", "error", "-show_entries", "format=duration", "-of", "csv=p=0",
                 path], capture_output=True, text=True, check=True)
            return float(answer.stdout.strip())

        shot("01-idle")
        # A take by hand.
        press("Record")
        wait_for("the time to count", lambda: re.fullmatch(r"Time: 00:00:0[4-9]", time_text()))
        shot("02-recording")
        press("Stop")
        by_hand = listed("the recording by hand")
        print("recording by hand: %.2f s" % duration(by_hand))

        # The scheduled window begins and ends on its own.
        wait_for("the scheduled window to begin",
                 lambda: re.fullmatch(r"Time: 00:00:0[2-9]", time_text()),
                 timeout=(begin - datetime.datetime.now()).total_seconds() + TIMEOUT)
        shot("03-scheduled-window")
        # A scheduled take is not listed: it is the newest file in the folder
        # once the window has ended.
        pump(max(0.0, (end - datetime.datetime.now()).total_seconds()) + 3.0)
        takes = sorted((os.path.join(out, f) for f in os.listdir(out)), key=os.path.getmtime)
        scheduled = takes[-1]
        if scheduled == by_hand:
            fail("the scheduled window left no file")
        print("scheduled recording: %.2f s" % duration(scheduled))

        # The join list with both takes and a long file; a join, stopped.
        subprocess.run([program, long_source], env=app_env, check=True, timeout=TIMEOUT)
        pump(1.0)

        def list_shown():
            join = find(Atspi.Role.PUSH_BUTTON, lambda n: n == "Join the listed files into one OGG file")
            return join is not None and join.get_state_set().contains(Atspi.StateType.SHOWING)

        if not list_shown():
            press("Show or hide the join list")
            wait_for("the join list window", list_shown)
        shot("04-join-list")
        press("Join the listed files into one OGG file")
        joined = os.path.join(out, "walk-joined.ogg")
        pump(2.0)
        shot("05-save-dialog")
        subprocess.run(["xdotool", "type", "--delay", "20", joined], env=env, check=True)
        subprocess.run(["xdotool", "key", "Return"], env=env, check=True)
        pump(3.0)
        shot("06-joining")
        press("Stop the running join")
        pump(2.0)
        shot("07-join-stopped")
        if not os.path.isfile(joined):
            fail("the stopped join left no file")
        print("stopped join: %.2f s (%s)" % (duration(joined), joined))
        subprocess.run(["ogginfo", joined], check=True, capture_output=True)

        # The tag editor and the schedule dialog.
        press("Edit tags")
        pump(1.5)
        shot("08-tag-editor")
        subprocess.run(["xdotool", "key", "Escape"], env=env, check=True)
        pump(0.5)
        press("Recording schedule")
        pump(1.5)
        shot("09-schedule-dialog")
        subprocess.run(["xdotool", "key", "Escape"], env=env, check=True)
        pump(0.5)
        press("Close")
        app.wait(30)
        print("PASS: walked through a take, a scheduled window, a stopped join and the dialogs")
    finally:
        if app.poll() is None:
            app.terminate()
            app.wait(20)


if __name__ == "__main__":
    main()
