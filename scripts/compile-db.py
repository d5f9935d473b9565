#!/usr/bin/env python3
"""Writes a compile database for clang-tidy from a built tree's: GCC's
precompiled headers left out (each source is read with its own includes,
which also shows one that leans on the shared set), and for a unity build
each source given the command of the unity file that includes it.
Usage: compile-db.py BUILT/compile_commands.json OUT/compile_commands.json"""
import json
import re
import sys

entries = []
for e in json.load(open(sys.argv[1])):
    e['command'] = re.sub(r' -Winvalid-pch -include(-pch)? \S+cmake_pch\.hxx(\.pch)?', '', e['command'])
    unity = re.search(r'/Unity/unity_\d+_cxx\.cxx$', e['file'])
    if not unity:
        entries.append(e)
        continue
    for source in re.findall(r'#include "([^"]+)"', open(e['file']).read()):
        entries.append(dict(e, file=source, command=e['command'].replace(e['file'], source)))
json.dump(entries, open(sys.argv[2], 'w'), indent=1)
