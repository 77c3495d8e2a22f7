#!/usr/bin/env bash
# Checks the display and Wine harness itself: scripts/virtual-desktop,
# tests/support/wine-session and tests/support/wine-emulator.
#
#   tests/support/test-harness.sh
#
# Needs root or a working Xorg, Wine (wine64) and x86_64-w64-mingw32-gcc-posix.
# The first run on a machine also builds the cached template prefix (~15 s).
set -euo pipefail

HERE="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
VD="$HERE/../../scripts/virtual-desktop"
SESSION="$HERE/wine-session"
EMULATOR="$HERE/wine-emulator"
STATE_ROOT="${DORVANE_VD_STATE:-/tmp/dorvane-virtual-desktop}"
CC=x86_64-w64-mingw32-gcc-posix

passed=0
failed=0
started_displays=()
TMP=$(mktemp -d "${TMPDIR:-/tmp}/dorvane-harness-test.XXXXXX")

on_exit() {
  local d
  for d in "${started_displays[@]}"; do "$VD" stop "$d" >/dev/null 2>&1 || true; done
  rm -rf "$TMP"
}
trap on_exit EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

pass() { passed=$((passed + 1)); echo "ok: $*"; }
fail() { failed=$((failed + 1)); echo "FAIL: $*"; }
# expect WHAT GOT WANT
expect() {
  if [[ "$2" == "$3" ]]; then pass "$1"; else fail "$1"$'\n'"  got:  ${2//$'\n'/ | }"$'\n'"  want: ${3//$'\n'/ | }"; fi
}
now() { date +%s.%N; }
elapsed() { awk -v a="$1" -v b="$(now)" 'BEGIN { printf "%.2f s", b - a }'; }

# Live (non-zombie) process whose name starts with $2.
running_as() {
  local stat comm
  { read -r stat <"/proc/$1/stat"; } 2>/dev/null || return 1
  comm=${stat#*(}; comm=${comm%%)*}
  stat=${stat##*) }
  [[ "${stat%% *}" != Z && "$comm" == "$2"* ]]
}

# Whether display $1, stopped while its server had pid $2, is now another server's.
# Other sessions of the test command start servers meanwhile, and one may take a
# freed display number at once: its state and its answers are then that server's.
taken_again() {
  local now
  now=$(cat "$STATE_ROOT/${1#:}/pid" 2>/dev/null) && [[ "$now" != "$2" ]]
}

# The monitors "xrandr --listmonitors" reports, one "NAME WxH+X+Y [primary]" a line.
monitors_of() {
  DISPLAY=$1 xrandr --listmonitors | sed -nE \
    's#^ *[0-9]+: \+(\*?)([A-Za-z0-9]+) ([0-9]+)/[0-9]+x([0-9]+)/[0-9]+\+([0-9]+)\+([0-9]+) .*#\2 \3x\4+\5+\6 \1#p' |
    sed -e 's/ \*$/ primary/' -e 's/ $//'
}

start_display() {
  local out
  out=$("$VD" start "$@") || return 1
  [[ "$out" =~ ^DISPLAY=(:[0-9]+)$ ]] || { echo "unexpected start output: $out" >&2; return 1; }
  started_displays+=("${BASH_REMATCH[1]}")
  echo "${BASH_REMATCH[1]}"
}

# --- (a) two monitors, primary first; stop removes the server ----------------
t0=$(now)
if d=$(start_display 1920x1080+0+0 1280x1024+1920+0); then
  echo "  X start, two monitors: $(elapsed "$t0")"
  want=$'DUMMY0 1920x1080+0+0 primary\nDUMMY1 1280x1024+1920+0'
  got=$(monitors_of "$d")
  expect "two-monitor layout" "$got" "$want"

  if "$VD" screenshot "$d" "$TMP/shot.png" &&
    [[ "$(/usr/bin/identify -format '%w %h' "$TMP/shot.png")" == "3200 1080" ]]; then
    pass "screenshot covers the whole root window"
  else
    fail "screenshot"
  fi

  pid=$(cat "$STATE_ROOT/${d#:}/pid")
  running_as "$pid" Xorg || fail "no Xorg at recorded pid $pid"
  "$VD" stop "$d"
  if ! running_as "$pid" Xorg && { [[ ! -e "$STATE_ROOT/${d#:}" ]] || taken_again "$d" "$pid"; } &&
    { ! DISPLAY=$d xrandr --query >/dev/null 2>&1 || taken_again "$d" "$pid"; }; then
    pass "stop ends the server and removes its state"
  else
    fail "stop left the server or its state behind"
  fi
else
  fail "virtual-desktop start (two monitors)"
fi

# --- (b) ten monitors side by side ---------------------------------------------
layout=() want="DUMMY0 800x600+0+0 primary"
for i in $(seq 0 9); do
  layout+=("800x600+$((i * 800))+0")
  ((i == 0)) || want+=$'\n'"DUMMY$i 800x600+$((i * 800))+0"
done
if d=$(start_display "${layout[@]}"); then
  got=$(monitors_of "$d")
  expect "ten-monitor layout" "$got" "$want"
  "$VD" stop "$d"
else
  fail "virtual-desktop start (ten monitors)"
fi

# --- (c) Wine sees the layout; wine-session cleans up -------------------------
if ! command -v "$CC" >/dev/null; then
  fail "$CC not found (Debian package gcc-mingw-w64-x86-64-posix)"
else
  cat >"$TMP/monitors.c" <<'EOF'
#include <windows.h>
#include <stdio.h>

static BOOL CALLBACK print_monitor(HMONITOR monitor, HDC dc, LPRECT clip, LPARAM count)
{
    MONITORINFO info = { .cbSize = sizeof info };
    (void)dc; (void)clip;
    if (!GetMonitorInfoA(monitor, &info))
        return FALSE;
    printf("monitor %ld,%ld %ldx%ld%s\n", info.rcMonitor.left, info.rcMonitor.top,
           info.rcMonitor.right - info.rcMonitor.left, info.rcMonitor.bottom - info.rcMonitor.top,
           (info.dwFlags & MONITORINFOF_PRIMARY) ? " primary" : "");
    ++*(int *)count;
    return TRUE;
}

int main(void)
{
    /* RtlGetVersion, unlike GetVersionEx, is not capped by the missing manifest. */
    LONG (WINAPI *rtl_get_version)(OSVERSIONINFOW *) =
        (void *)GetProcAddress(GetModuleHandleA("ntdll.dll"), "RtlGetVersion");
    OSVERSIONINFOW version = { .dwOSVersionInfoSize = sizeof version };
    int count = 0;
    if (!rtl_get_version || rtl_get_version(&version) != 0)
        return 2;
    if (!EnumDisplayMonitors(NULL, NULL, print_monitor, (LPARAM)&count))
        return 3;
    printf("monitors %d\nwindows %lu.%lu\n", count, version.dwMajorVersion, version.dwMinorVersion);
    return 0;
}
EOF
  printf '#include <windows.h>\nint main(void) { Sleep(INFINITE); return 0; }\n' >"$TMP/hang.c"
  "$CC" -static -O2 -o "$TMP/monitors.exe" "$TMP/monitors.c"
  "$CC" -static -O2 -o "$TMP/hang.exe" "$TMP/hang.c"

  # A Wine process still running when COMMAND exits must not outlive the session.
  t0=$(now)
  rc=0
  # shellcheck disable=SC2016 # expanded inside the session
  DORVANE_TMP="$TMP" "$SESSION" --monitors "1920x1080+0+0 1280x1024+1920+0" -- bash -c '
    echo "$DISPLAY $WINEPREFIX $(cat "'"$STATE_ROOT"'/${DISPLAY#:}/pid")" >"$DORVANE_TMP/session"
    "$WINE" "$DORVANE_TMP/hang.exe" &
    "$WINE" "$DORVANE_TMP/monitors.exe" >"$DORVANE_TMP/out" || exit 99
    exit 7' || rc=$?
  echo "  session with two Wine programs: $(elapsed "$t0")"
  expect "wine-session returns its command's exit code" "$rc" 7

  want=$'monitor 0,0 1920x1080 primary\nmonitor 1920,0 1280x1024\nmonitors 2\nwindows 6.1'
  # Windows programs write text-mode stdout: CRLF line ends.
  got=$(tr -d '\r' <"$TMP/out" 2>/dev/null || true)
  expect "Wine sees both monitors, primary at 0,0" "$got" "$want"

  read -r s_display s_prefix s_xorg <"$TMP/session" || true
  if [[ -n "${s_prefix:-}" ]]; then
    # grep itself carries no WINEPREFIX: it runs outside the session.
    leftovers=$(grep -lzxF "WINEPREFIX=$s_prefix" /proc/[0-9]*/environ 2>/dev/null || true)
    left=""
    [[ -z "$leftovers" ]] || left+=" processes [${leftovers//$'\n'/ }]"
    ! running_as "$s_xorg" Xorg || left+=" Xorg $s_xorg"
    [[ ! -e "$s_prefix" ]] || left+=" prefix $s_prefix"
    [[ ! -e "$STATE_ROOT/${s_display#:}" ]] || taken_again "$s_display" "$s_xorg" ||
      left+=" display state $STATE_ROOT/${s_display#:}"
    if [[ -z "$left" ]]; then
      pass "wine-session leaves no wineserver, Wine process, Xorg or prefix behind"
    else
      fail "left behind after the session:$left"
    fi
  else
    fail "the session's command did not run"
  fi

  # The emulator path CMake uses: default layout of the emulator, Windows 10 on request.
  t0=$(now)
  got=$(DORVANE_WINE_WIN10=1 DORVANE_WINE_MONITORS="1280x1024+0+0 1920x1080+1280+0" \
    "$EMULATOR" "$TMP/monitors.exe") && rc=0 || rc=$?
  got=${got//$'\r'/}
  echo "  emulator session, --win10: $(elapsed "$t0")"
  want=$'monitor 0,0 1280x1024 primary\nmonitor 1280,0 1920x1080\nmonitors 2\nwindows 10.0'
  expect "wine-emulator with layout override and Windows 10" "rc $rc"$'\n'"$got" "rc 0"$'\n'"$want"

  t0=$(now)
  rc=0
  "$SESSION" -- true || rc=$?
  expect "empty session ($(elapsed "$t0"))" "$rc" 0
fi

echo "$passed passed, $failed failed"
((failed == 0))
