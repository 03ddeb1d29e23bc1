#!/usr/bin/env bash
# Runs one Windows program under 32-bit Wine, the way the tests need it:
# a private throwaway prefix, no Wine chatter, code page 936, and an Xvfb
# of its own when there is no display. Ends everything it started.
#
#   wine-run.sh program.exe [args...]
#
# QUORVEL_WINE_TEMPLATE  prefix that is initialized once and copied for each run
#                        (default: $TMPDIR/quorvel-wine-template-3-$UID)
# QUORVEL_WINE_KEEP=1    keep the per-run prefix (prints its path)
# QUORVEL_WINE_LIMIT=s   end the run after so many seconds (default 540, below
#                        ctest's own limit, so this script still cleans up;
#                        0 for none)
# QUORVEL_WINE_STATE=f   while the program runs, f holds the environment
#                        (WINEPREFIX, DISPLAY, TMPDIR, ...) another shell needs to
#                        reach it: ". f; wine other.exe"
# QUORVEL_WINE_PROGRESS=1  say what takes time
# QUORVEL_MACHINE=name   the simulated notebook the registry shows (default
#                        t43; simctl machine lists them)
# QUORVEL_PLANT=simctl.exe  the tool that plants it (default: sim/simctl.exe
#                        of the build tree the program lies in; none found,
#                        nothing is planted)
# QUORVEL_WINE_ONE_CPU=1   run all of it (Xvfb, wineserver, the programs) on
#                        one CPU, as on the T43's single core; for the tests
#                        that measure time
set -uo pipefail

[ $# -ge 1 ] || { echo "usage: $0 program.exe [args...]" >&2; exit 2; }

# Every Win32 call that needs the Wine server is a round trip to another
# process. Between two CPUs of a virtual machine that round trip waits for
# the idle CPU to wake, about ten times as long as on one CPU and varying
# with the host's load: a measure of the host, not of the program.
if [ "${QUORVEL_WINE_ONE_CPU:-0}" = 1 ] && [ -z "${QUORVEL_WINE_CPU:-}" ]; then
  allowed=()
  IFS=, read -ra ranges <<<"$(taskset -pc $$ 2>/dev/null | sed 's/.*: //')"
  for r in "${ranges[@]}"; do
    if [[ $r =~ ^([0-9]+)-([0-9]+)$ ]]; then
      for ((c = BASH_REMATCH[1]; c <= BASH_REMATCH[2]; c++)); do allowed+=("$c"); done
    elif [[ $r =~ ^[0-9]+$ ]]; then
      allowed+=("$r")
    fi
  done
  if [ ${#allowed[@]} -gt 0 ]; then
    # Spread by PID, so that runs side by side do not share one CPU.
    export QUORVEL_WINE_CPU=${allowed[$(($$ % ${#allowed[@]}))]}
    exec taskset -c "$QUORVEL_WINE_CPU" bash "$0" "$@"
  fi
  echo "wine-run: no CPU list from taskset; running on all CPUs" >&2
fi

here=$(cd "$(dirname "$0")" && pwd)
. "$here/xvfb.sh"
tmp=${TMPDIR:-/tmp}
# The name carries the version of its set-up, so that runs of an older
# checkout on the same machine keep their own.
template=${QUORVEL_WINE_TEMPLATE:-$tmp/quorvel-wine-template-3-$(id -u)}

export WINEDEBUG=-all
export WINEARCH=win32
# No Mono or Gecko installers, no menu entries, and no debugger that would
# wait on a crashed test instead of letting it fail.
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d;winedbg.exe=d"
export LANG=zh_CN.UTF-8 LC_ALL=zh_CN.UTF-8
export TZ=${TZ:-UTC}

progress() { [ "${QUORVEL_WINE_PROGRESS:-0}" = 1 ] && echo "wine-run: $*" >&2; return 0; }

# Fonts that make the dialog look as on Windows: the dialog asks for
# "MS Sans Serif", which Wine lacks. The CJK face it falls back to draws ℃
# as an empty outline, and text linking does not reach past a glyph that
# exists. DejaVu Sans Condensed has a real ℃ and the average width and
# height of MS Sans Serif (the dialog keeps its Windows size); Chinese comes
# from WenQuanYi Micro Hei through the font link (Wine's edit controls do
# not link from Liberation Sans, which would fit as well). Marlett draws the caption
# buttons; only that file of Wine's own fonts is wanted, as their bitmap
# "MS Sans Serif" cannot link to a CJK face.
setup_fonts() {
  local subst='HKLM\Software\Microsoft\Windows NT\CurrentVersion\FontSubstitutes'
  local link='HKLM\Software\Microsoft\Windows NT\CurrentVersion\FontLink\SystemLink'
  local face='DejaVu Sans Condensed' marlett=""
  local f
  # The second path is where scripts/bootstrap.sh puts it.
  for f in /usr/share/wine/fonts/marlett.ttf /usr/local/share/quorvel/marlett.ttf; do
    if [ -f "$f" ]; then marlett=$f; break; fi
  done
  if [ -n "$marlett" ]; then
    cp "$marlett" "$template/drive_c/windows/Fonts/marlett.ttf"
  else
    echo "wine-run: no marlett.ttf (run scripts/bootstrap.sh): caption buttons draw as letters" >&2
  fi
  # A font of the name itself wins over any substitute.
  if [ -f /usr/share/wine/fonts/sserife.fon ]; then
    echo "wine-run: fonts-wine is installed: its bitmap MS Sans Serif shows the dialog's" \
      "Chinese texts as bars (apt-get remove fonts-wine gives the Windows look)" >&2
  fi
  for f in 'MS Sans Serif' 'MS Shell Dlg'; do
    WINEPREFIX="$template" wine reg add "$subst" /v "$f" /d "$face" /f >/dev/null 2>&1
  done
  for f in "$face" "$face Bold"; do
    WINEPREFIX="$template" wine reg add "$link" /v "$f" /t REG_MULTI_SZ \
      /d 'wqy-microhei.ttc,WenQuanYi Micro Hei' /f >/dev/null 2>&1
  done
}

# Initializing a prefix takes seconds; copying one takes about one. The lock
# lets parallel test runs share the first initialization.
init_template() {
  exec 9>"$template.lock"
  flock 9
  if [ ! -f "$template/.ready-3" ]; then
    progress "preparing the Wine prefix $template (once, up to a minute)"
    rm -rf "$template"
    mkdir -p "$template"
    WINEPREFIX="$template" wineboot -i >/dev/null 2>&1
    # Windows the X server's window manager does not manage: without a
    # manager on Xvfb, every hide or destroy of a shown window would wait
    # two seconds for one.
    WINEPREFIX="$template" wine reg add 'HKCU\Software\Wine\X11 Driver' \
      /v Managed /d N /f >/dev/null 2>&1
    setup_fonts
    WINEPREFIX="$template" wineserver -w
    touch "$template/.ready-3"
  fi
  flock -u 9
  exec 9>&-
}
init_template

prefix=$(mktemp -d "$tmp/quorvel-wine-XXXXXX")
cp -a "$template/." "$prefix/"
export WINEPREFIX=$prefix

state=${QUORVEL_WINE_STATE:-}
cleanup() {
  [ -n "$state" ] && rm -f "$state"
  WINEPREFIX=$prefix wineserver -k >/dev/null 2>&1
  WINEPREFIX=$prefix wineserver -w >/dev/null 2>&1
  xvfb_stop
  if [ "${QUORVEL_WINE_KEEP:-0}" = 1 ]; then
    echo "wine-run: prefix kept at $prefix" >&2
  else
    rm -rf "$prefix"
  fi
}
trap cleanup EXIT
trap 'exit 130' INT TERM

if [ -z "${DISPLAY:-}" ]; then
  xvfb_start 1280x1024x24 || { echo "wine-run: no display" >&2; exit 125; }
fi
if [ -n "$state" ]; then
  # Debian's Wine keeps the prefix's server socket under TMPDIR: a shell with
  # another TMPDIR would start a second server, which knows none of the
  # program's named objects.
  export TMPDIR=$tmp
  for v in WINEPREFIX DISPLAY WINEDEBUG WINEARCH WINEDLLOVERRIDES LANG LC_ALL TZ TMPDIR; do
    printf 'export %s=%q\n' "$v" "${!v}"
  done >"$state.new"
  mv "$state.new" "$state"
fi

# HKLM\HARDWARE is volatile: Wine builds it anew whenever its server starts
# (and takes no lasting key below it), so the machine is planted in this
# run's server, kept up until the cleanup ends it.
plant_machine() {
  local tool=${QUORVEL_PLANT:-} d
  if [ -z "$tool" ]; then
    d=$(cd "$(dirname "$1")" 2>/dev/null && pwd) || return 0
    while [ "$d" != / ]; do
      if [ -f "$d/CMakeCache.txt" ]; then
        [ -f "$d/sim/simctl.exe" ] && tool=$d/sim/simctl.exe
        break
      fi
      d=$(dirname "$d")
    done
  fi
  [ -n "$tool" ] || { progress "no simctl.exe: the registry shows Wine's own machine"; return 0; }
  wineserver -p
  wine "$tool" machine "${QUORVEL_MACHINE:-t43}" >/dev/null ||
    echo "wine-run: could not plant the machine ${QUORVEL_MACHINE:-t43}" >&2
}
plant_machine "$1"

# In the background and waited for, so that a TERM ends the run at once
# (the cleanup then stops every Wine process of the prefix).
timeout "${QUORVEL_WINE_LIMIT:-540}" wine "$@" &
wait $!
rc=$?
[ $rc -eq 124 ] && echo "wine-run: stopped after ${QUORVEL_WINE_LIMIT:-540} s" >&2
exit $rc
