#!/usr/bin/env python3
"""Where the bytes of a MinGW-built program go.

    size-report.py program.exe program.exe.map [objdump] [top]

Prints the sections of the program as its file holds them, then what the
linker map says each kind of input put into them (the program's own code, the
C runtime, the compiler's runtime, import stubs, resources), then the largest
single inputs. Sizes in bytes.
"""
import collections
import os
import re
import subprocess
import sys

KINDS = ("text", "data", "rdata", "eh_frame", "idata", "rsrc", "other")


def sections(exe, objdump):
    out = subprocess.run([objdump, "-h", exe], check=True, capture_output=True, text=True).stdout
    rows = []
    for line in out.splitlines():
        f = line.split()
        # Idx Name Size VMA LMA File-off Algn
        if len(f) >= 7 and f[0].isdigit() and f[1].startswith("."):
            rows.append((f[1], int(f[2], 16)))
    return rows


def kind_of(section):
    if section.startswith((".bss", ".debug", ".stab")):
        return None  # no file space in the shipped program
    for k in KINDS[:-1]:
        if section == "." + k or section.startswith("." + k + "$") or section.startswith("." + k + "."):
            return k
    return "other"


def inputs(map_path):
    """Bytes per input file and output kind, from the memory map part."""
    by_input = collections.defaultdict(collections.Counter)
    full = re.compile(r"^ (\.\S+)\s+0x[0-9a-f]+\s+0x([0-9a-f]+)\s+(\S.*)$")
    name_only = re.compile(r"^ (\.\S+)\s*$")
    cont = re.compile(r"^\s+0x[0-9a-f]+\s+0x([0-9a-f]+)\s+(\S.*)$")
    started = False
    pending = None
    with open(map_path, encoding="utf-8", errors="replace") as f:
        for line in f:
            line = line.rstrip("\n")
            if not started:
                started = line.startswith("Linker script and memory map")
                continue
            if pending:
                m = cont.match(line)
                if m and kind_of(pending):
                    by_input[m.group(2)][kind_of(pending)] += int(m.group(1), 16)
                pending = None
                continue
            m = full.match(line)
            if m:
                if kind_of(m.group(1)):
                    by_input[m.group(3)][kind_of(m.group(1))] += int(m.group(2), 16)
                continue
            m = name_only.match(line)
            if m:
                pending = m.group(1)
    return {k: v for k, v in by_input.items() if sum(v.values()) and not k.startswith("*")}


def group_of(name):
    base = os.path.basename(name.split("(")[0])
    if base.endswith(".res") or ".rc." in name:
        return "resources"
    # What the link-time optimiser made is the program's own code, as one unit.
    if base.startswith("libquorvel") or "quorvel.dir" in name or ".ltrans" in base:
        return "program"
    if base in ("libgcc.a", "libgcc_eh.a", "libstdc++.a", "libsupc++.a") or base.startswith("crtbegin") or base.startswith("crtend"):
        return "compiler runtime"
    if base in ("libmingw32.a", "libmingwex.a", "libmsvcrt.a", "libmoldname.a") or base.startswith("crt"):
        return "C runtime"
    if base.startswith("lib") and base.endswith(".a"):
        return "import stubs"
    return "linker"


def main():
    exe, map_path = sys.argv[1], sys.argv[2]
    objdump = sys.argv[3] if len(sys.argv) > 3 else "i686-w64-mingw32-objdump"
    top = int(sys.argv[4]) if len(sys.argv) > 4 else 12

    print("%s: %d bytes" % (exe, os.path.getsize(exe)))
    for name, size in sections(exe, objdump):
        print("  %-10s %7d" % (name, size))

    by_input = inputs(map_path)
    groups = collections.defaultdict(collections.Counter)
    for name, kinds in by_input.items():
        groups[group_of(name)].update(kinds)
    print("\nby kind of input, from the map")
    print("  %-17s" % "" + "".join("%9s" % k for k in KINDS) + "%9s" % "total")
    for g in sorted(groups, key=lambda g: -sum(groups[g].values())):
        c = groups[g]
        print("  %-17s" % g + "".join("%9d" % c[k] for k in KINDS) + "%9d" % sum(c.values()))

    print("\nlargest inputs")
    ranked = sorted(by_input.items(), key=lambda kv: -sum(kv[1].values()))[:top]
    for name, kinds in ranked:
        short = re.sub(r"^.*/lib/(\.\./lib/)?", "", name)
        print("  %7d  %s" % (sum(kinds.values()), short))


if __name__ == "__main__":
    main()
