#!/usr/bin/env python3
"""Checks the include rules of the program's source folders.

1. Third-party audio and tag headers (libpulse, FFmpeg, libvorbis/libogg,
   TagLib, Qt Multimedia) are included only under platform/.
2. A top folder includes the program's headers only from the folders its
   row of ALLOWED names.

Usage: check_includes.py ROOT   (exit status 1 and one line per breach)
"""
import pathlib
import re
import sys

# Which top folder may include headers of which. A folder not listed here
# holds no program code.
ALLOWED = {
    "platform": {"platform"},
    "ui": {"ui", "platform"},
    "settings": {"settings", "ui", "platform"},
    "audio": {"audio", "settings", "platform"},
    "tags": {"tags", "settings", "ui", "platform"},
    "joiner": {"joiner", "audio", "settings", "ui", "platform"},
    "schedule": {"schedule", "audio", "settings", "ui", "platform"},
    "app": {"app", "audio", "joiner", "schedule", "settings", "tags", "ui", "platform"},
}

# Headers of the sound and tag libraries: by directory, and TagLib's and
# Qt Multimedia's by name as well (their include paths allow bare names).
THIRD_PARTY_DIRS = ("pulse/", "libavformat/", "libavcodec/", "libavutil/", "libswresample/",
                    "libavfilter/", "libswscale/", "libavdevice/", "vorbis/", "ogg/",
                    "taglib/", "QtMultimedia/")
THIRD_PARTY_NAMES = re.compile(
    r"^(Q(Audio\w*|Media\w*|SoundEffect|Camera\w*|VideoSink|VideoFrame\w*|WindowCapture|"
    r"ScreenCapture)|"
    r"(fileref|tag|tstring|tbytevector|id3v1genres|id3v2tag|xiphcomment|mpegfile|"
    r"vorbisfile|flacfile|asffile|wavfile|rifffile|tpropertymap|audioproperties)\.h)$")

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]', re.MULTILINE)
SOURCES = (".h", ".hpp", ".cpp", ".cc")


def third_party(header):
    return header.startswith(THIRD_PARTY_DIRS) or THIRD_PARTY_NAMES.match(header) is not None


def breaches(root):
    found = []
    for top, allowed in ALLOWED.items():
        folder = root / top
        if not folder.is_dir():
            continue
        for path in sorted(folder.rglob("*")):
            if path.suffix not in SOURCES or not path.is_file():
                continue
            shown = path.relative_to(root).as_posix()
            text = path.read_text(encoding="utf-8", errors="replace")
            for match in INCLUDE.finditer(text):
                header = match.group(2)
                if top != "platform" and third_party(header):
                    found.append(f"{shown}: includes the third-party header <{header}>, "
                                 "allowed under platform/ only")
                    continue
                if match.group(1) != '"' or "/" not in header:
                    continue
                target = header.split("/", 1)[0]
                if target in ALLOWED and target not in allowed:
                    found.append(f'{shown}: includes "{header}"; {top}/ may include only '
                                 f"{', '.join(sorted(allowed))}")
    return found


def main():
    if len(sys.argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    root = pathlib.Path(sys.argv[1])
    if not all((root / top).is_dir() for top in ALLOWED):
        print(f"{root}: not the source tree (a top folder is missing)", file=sys.stderr)
        return 2
    found = breaches(root)
    for line in found:
        print(line)
    print(f"{len(found)} breach(es) of the include rules" if found else "include rules kept")
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
