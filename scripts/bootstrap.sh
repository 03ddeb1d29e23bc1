#!/usr/bin/env bash
# Installs what the build, the tests and the demo need, only when it is missing.
# Safe to run again: every step checks first.
set -euo pipefail

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive

PKGS=(
  cmake make ninja-build git
  g++ g++-mingw-w64-i686 binutils-mingw-w64-i686
  googletest
  clang-14 libclang-rt-14-dev
  wine wine32:i386
  xvfb xauth x11-utils xdotool imagemagick
  locales fonts-wqy-microhei fonts-dejavu-core fonts-dejavu-extra
  python3
  acpica-tools
)

if ! dpkg --print-foreign-architectures | grep -qx i386; then
  $SUDO dpkg --add-architecture i386
  NEED_UPDATE=1
fi

missing=()
for p in "${PKGS[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "bootstrap: installing ${missing[*]}"
  $SUDO apt-get update -q
  $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
elif [ "${NEED_UPDATE:-0}" = 1 ]; then
  $SUDO apt-get update -q
fi

# The ANSI code page of the tests is 936, which Wine takes from this locale.
if ! locale -a 2>/dev/null | grep -qi '^zh_CN\.utf8$'; then
  echo "bootstrap: generating zh_CN.UTF-8"
  if ! grep -q '^zh_CN.UTF-8 UTF-8' /etc/locale.gen 2>/dev/null; then
    echo 'zh_CN.UTF-8 UTF-8' | $SUDO tee -a /etc/locale.gen >/dev/null
  fi
  $SUDO locale-gen zh_CN.UTF-8 >/dev/null
fi
# Wine's caption buttons need Marlett. Only that file of fonts-wine: the
# whole package brings a bitmap "MS Sans Serif" that hides the Chinese texts
# (scripts/wine-run.sh copies it into its prefix).
marlett=/usr/local/share/quorvel/marlett.ttf
if [ ! -f /usr/share/wine/fonts/marlett.ttf ] && [ ! -f "$marlett" ]; then
  echo "bootstrap: taking marlett.ttf from fonts-wine"
  deb=$(mktemp -d)
  chmod 755 "$deb"
  (cd "$deb" && apt-get download fonts-wine -q >/dev/null 2>&1) ||
    { $SUDO apt-get update -q && (cd "$deb" && apt-get download fonts-wine -q >/dev/null); }
  dpkg-deb -x "$deb"/fonts-wine_*.deb "$deb/x"
  $SUDO install -D -m 644 "$deb/x/usr/share/wine/fonts/marlett.ttf" "$marlett"
  rm -rf "$deb"
fi
echo "bootstrap: ok"
