#!/usr/bin/env python3
"""check_needed.py BINARY PATTERN...: fails when the binary's dynamic section
needs a library whose name contains one of the patterns."""
import subprocess
import sys


def main():
    if len(sys.argv) < 3:
        print(__doc__, file=sys.stderr)
        return 2
    binary, patterns = sys.argv[1], sys.argv[2:]
    dynamic = subprocess.run(["readelf", "-d", binary], capture_output=True, text=True, check=True)
    needed = [line.split("[", 1)[1].rstrip("]") for line in dynamic.stdout.splitlines()
              if "(NEEDED)" in line]
    if not needed:
        print(f"{binary}: no NEEDED entries read", file=sys.stderr)
        return 2
    found = [name for name in needed if any(pattern in name for pattern in patterns)]
    for name in found:
        print(f"{binary} needs {name}")
    print(f"needs: {', '.join(needed)}")
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
