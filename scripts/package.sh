#!/usr/bin/env bash
# Builds the release package build/package/quorvel-<version>-win32.zip: the
# stripped quorvel.exe and logchart.exe, the example quorvel.ini, the user
# guide in English and in Simplified Chinese, the licence and the changes. The same sources give the same zip,
# byte for byte: fixed times, sorted entries, fixed permissions.
#
#   scripts/package.sh [--build-dir DIR] [--out DIR]
#   scripts/package.sh --check     build twice, in two build folders, compare
#                                  the zips and list the entries
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

build=build/mingw
out=build/package
check=0
while [ $# -gt 0 ]; do
  case "$1" in
    --build-dir) build=$2; shift 2 ;;
    --out) out=$2; shift 2 ;;
    --check) check=1; shift ;;
    *) echo "usage: $0 [--build-dir DIR] [--out DIR] | --check" >&2; exit 2 ;;
  esac
done

# The version is the program's own, major.minor as the caption shows it.
major=$(sed -n 's/^#define QUORVEL_VERSION_MAJOR \([0-9][0-9]*\)$/\1/p' res/version.h)
minor=$(sed -n 's/^#define QUORVEL_VERSION_MINOR \([0-9][0-9]*\)$/\1/p' res/version.h)
[ -n "$major" ] && [ -n "$minor" ] && version=$major.$minor
[ -n "${version:-}" ] || { echo "package: no version in res/version.h" >&2; exit 1; }
name=quorvel-$version-win32

if [ "$check" = 1 ]; then
  bash "$root/scripts/package.sh" --out build/package-check/a
  bash "$root/scripts/package.sh" --build-dir build/package-check/build --out build/package-check/b
  a=build/package-check/a/$name.zip b=build/package-check/b/$name.zip
  cmp "$a" "$b" || { echo "package: two builds differ" >&2; exit 1; }
  python3 - "$a" "$name" <<'EOF'
import sys, zipfile
path, name = sys.argv[1], sys.argv[2]
want = sorted(name + "/" + f for f in
              ["CHANGES.txt", "LICENSE.txt", "README-zh.txt", "README.txt", "logchart.exe",
               "quorvel.exe", "quorvel.ini"])
with zipfile.ZipFile(path) as z:
    assert z.testzip() is None, "a damaged entry"
    infos = z.infolist()
    for i in infos:
        print("%8d  %04d-%02d-%02d %02d:%02d  %o  %s" % ((i.file_size,) + i.date_time[:5] +
                                                       (i.external_attr >> 16, i.filename)))
    got = [i.filename for i in infos]
    if got != want:
        sys.exit("package: entries %s, not %s" % (got, want))
    for exe in ("quorvel.exe", "logchart.exe"):
        data = z.read(name + "/" + exe)
        assert data[:2] == b"MZ", exe + " is no program"
        # Stripped: no symbols counted in the PE header.
        pe = int.from_bytes(data[0x3C:0x40], "little")
        assert int.from_bytes(data[pe + 16:pe + 20], "little") == 0, exe + " is not stripped"
        assert int.from_bytes(data[pe + 8:pe + 12], "little") == 0, exe + " has a link time"
    ini = z.read(name + "/quorvel.ini").decode("ascii")
    assert "\r\nactive=0\r\n" in ini, "the example does not start watch-only"
    # Both guides, the Chinese one marked as UTF-8 for Notepad.
    zh = z.read(name + "/README-zh.txt")
    assert zh.startswith(b"\xef\xbb\xbf"), "README-zh.txt without its UTF-8 mark"
    assert "随 Windows 启动" in zh.decode("utf-8"), "README-zh.txt is not the Chinese guide"
EOF
  echo "package: two builds gave the same $name.zip"
  exit 0
fi

bash scripts/bootstrap.sh >/dev/null
if [ "$build" != build/mingw ]; then
  cmake --preset mingw -B "$build" >/dev/null
else
  cmake --preset mingw >/dev/null
fi

# The build that ships. Put another release build here; it must leave
# quorvel.exe and logchart.exe in $exe_dir.
cmake --build "$build" --target quorvel logchart && exe_dir=$build

stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
# strip writes the time of day into the PE header unless told a fixed one;
# the linker already left it 0.
SOURCE_DATE_EPOCH=0 i686-w64-mingw32-strip -o "$stage/quorvel.exe" "$exe_dir/app/quorvel.exe"
SOURCE_DATE_EPOCH=0 i686-w64-mingw32-strip -o "$stage/logchart.exe" "$exe_dir/tools/logchart/logchart.exe"

# The example settings, but watch-only: a first start on a real notebook only
# reads, until the user has looked and sets active himself.
grep -qx 'active=2' scripts/demo/quorvel.ini || { echo "package: example has no active=2" >&2; exit 1; }
sed 's/^active=2$/active=0/' scripts/demo/quorvel.ini >"$stage/quorvel.ini"

mkdir -p "$out"
python3 - "$stage" "$out/$name.zip" "$name" <<'EOF'
import os, sys, zipfile
stage, path, name = sys.argv[1:4]
# Text files for Notepad: CR LF, and UTF-8 with its mark where the text needs it.
texts = {"quorvel.ini": "scripts/demo/quorvel.ini", "README.txt": "docs/guide.md",
         "README-zh.txt": "docs/guide-zh.md", "LICENSE.txt": "LICENSE", "CHANGES.txt": "CHANGES"}
files = {}
for entry, source in texts.items():
    src = os.path.join(stage, entry) if entry == "quorvel.ini" else source
    text = open(src, encoding="utf-8").read().replace("\r\n", "\n").replace("\n", "\r\n")
    data = text.encode("utf-8")
    if not text.isascii():
        data = b"\xef\xbb\xbf" + data
    files[entry] = data
for exe in ("quorvel.exe", "logchart.exe"):
    files[exe] = open(os.path.join(stage, exe), "rb").read()
tmp = path + ".tmp"
with zipfile.ZipFile(tmp, "w") as z:
    for entry in sorted(files):
        info = zipfile.ZipInfo(name + "/" + entry, date_time=(2026, 1, 1, 0, 0, 0))
        info.compress_type = zipfile.ZIP_DEFLATED
        info.create_system = 3
        info.external_attr = (0o100755 if entry.endswith(".exe") else 0o100644) << 16
        z.writestr(info, files[entry], compresslevel=9)
os.replace(tmp, path)
EOF
echo "package: $out/$name.zip ($(stat -c %s "$out/$name.zip") bytes, sha256 $(sha256sum "$out/$name.zip" | cut -c1-16)...)"
