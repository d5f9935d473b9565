#!/usr/bin/env python3
"""Shows that check_includes.py finds each kind of breach: a clean tree
passes, and each case of the table, added alone to it, fails naming its file."""
import pathlib
import subprocess
import sys
import tempfile

CHECKER = pathlib.Path(__file__).with_name("check_includes.py")
TOPS = ("platform", "ui", "settings", "audio", "tags", "joiner", "schedule", "app")

# Includes every rule allows: libraries under platform/, each folder's own
# headers and those below it, system and Qt headers anywhere.
CLEAN = {
    "platform/audio/pulse/Server.cpp": "#include <pulse/pulseaudio.h>\n#include \"platform/core/AppError.h\"\n",
    "platform/audio/file/Decoder.cpp": "#include <libavformat/avformat.h>\n#include <vorbis/vorbisenc.h>\n",
    "platform/audio/tags/Tags.cpp": "#include <taglib/fileref.h>\n",
    "ui/Style.cpp": "#include \"ui/Style.h\"\n#include <QWidget>\n",
    "settings/Dialog.cpp": "#include \"ui/Style.h\"\n#include \"settings/SettingsFile.h\"\n",
    "audio/Engine.cpp": "#include \"settings/SettingsKeys.h\"\n#include <QObject>\n#include <vector>\n",
    "schedule/Dialog.cpp": "#include \"audio/EngineState.h\"\n#include \"settings/SettingsFile.h\"\n",
    "joiner/Join.cpp": "#include \"audio/EncoderSetup.h\"\n#include \"Local.h\"\n",
    "tags/Editor.cpp": "#include \"ui/Style.h\"\n",
    "app/Main.cpp": "#include \"joiner/Join.h\"\n#include \"schedule/Dialog.h\"\n#include \"tags/Editor.h\"\n",
}

# (file, include line): each one breach.
BREACHES = [
    ("audio/Capture.cpp", "#include <pulse/simple.h>"),
    ("app/Probe.cpp", "#include <libavformat/avformat.h>"),
    ("joiner/Decode.cpp", "#include <libswresample/swresample.h>"),
    ("settings/Encoder.cpp", "#include <vorbis/vorbisenc.h>"),
    ("audio/Pages.h", "#  include <ogg/ogg.h>"),
    ("tags/Read.cpp", "#include <taglib/fileref.h>"),
    ("tags/Bare.cpp", "#include <fileref.h>"),
    ("app/Play.cpp", "#include <QMediaPlayer>"),
    ("audio/Source.cpp", "#include <QtMultimedia/QAudioSource>"),
    ("settings/Cycle.cpp", '#include "schedule/ScheduleDialog.h"'),
    ("platform/shell/Up.cpp", '#include "app/MainWindow.h"'),
    ("audio/Up.h", '#include "joiner/JoinEngine.h"'),
    ("ui/Up.cpp", '#include "settings/SettingsFile.h"'),
    ("tags/Side.cpp", '#include "audio/AudioEngine.h"'),
]


def write_tree(root, extra=None):
    for top in TOPS:
        (root / top).mkdir(parents=True, exist_ok=True)
    for name, text in {**CLEAN, **(extra or {})}.items():
        path = root / name
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_text(text)


def run(root):
    result = subprocess.run([sys.executable, str(CHECKER), str(root)], capture_output=True,
                            text=True)
    return result.returncode, result.stdout


def main():
    failures = []
    with tempfile.TemporaryDirectory() as temp:
        clean = pathlib.Path(temp) / "clean"
        write_tree(clean)
        status, output = run(clean)
        if status != 0:
            failures.append(f"the clean tree failed:\n{output}")
        for index, (name, line) in enumerate(BREACHES):
            root = pathlib.Path(temp) / f"case{index}"
            write_tree(root, {name: line + "\n"})
            status, output = run(root)
            found = [row for row in output.splitlines() if row.startswith(name + ":")]
            if status != 1 or len(found) != 1:
                failures.append(f"{name} ({line}): status {status}, output:\n{output}")
    for failure in failures:
        print(failure)
    print(f"{len(BREACHES)} breaches and a clean tree: "
          + ("all judged right" if not failures else f"{len(failures)} judged wrong"))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
