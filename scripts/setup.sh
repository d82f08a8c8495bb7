# Shared set-up of scripts/test, scripts/demo and scripts/bench: sourced, not run.
# Installs what is missing, configures and builds into build/, and runs a
# private Xvfb and Wine prefix inside build/ until the calling script exits.

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
BUILD="$ROOT/build"
mkdir -p "$BUILD"
# The machine is shared: at most eight jobs.
JOBS=$(nproc)
(( JOBS > 8 )) && JOBS=8

say() { printf '%s\n' "$*" >&2; }
fail() { say "error: $*"; exit 1; }

# Debian packages the build and the tests need, with a command or a path (a
# pattern is allowed) that proves each.
REQUIRED_PACKAGES=(
  "g++-mingw-w64-i686-posix:i686-w64-mingw32-g++-posix"
  "wine:wine"
  "wine32:i386:/usr/lib/wine/wine"
  "xvfb:Xvfb"
  "xauth:xauth"
  "cmake:cmake"
  "googletest:/usr/src/googletest/CMakeLists.txt"
  "dcmtk:dcmdump"
  "dicom3tools:dciodvfy"
  "imagemagick:/usr/bin/convert-im6.q16"
)

missing_packages() {
  local entry pkg probe
  for entry in "${REQUIRED_PACKAGES[@]}"; do
    pkg=${entry%:*}
    probe=${entry##*:}
    if [[ $probe == /* ]]; then
      compgen -G "$probe" >/dev/null || printf '%s ' "$pkg"
    else
      command -v "$probe" >/dev/null 2>&1 || printf '%s ' "$pkg"
    fi
  done
}

install_packages() {
  local missing
  missing=$(missing_packages)
  [[ -z $missing ]] && return 0
  if [[ $(id -u) -ne 0 ]]; then
    say "Missing packages. As root, run:"
    say "  dpkg --add-architecture i386 && apt-get update && apt-get install -y --no-install-recommends $missing"
    exit 1
  fi
  say "Installing: $missing (log: build/setup.log)"
  {
    dpkg --add-architecture i386 &&
    apt-get update -q &&
    DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends $missing
  } >>"$BUILD/setup.log" 2>&1 || fail "package installation failed; see build/setup.log"
  missing=$(missing_packages)
  [[ -z $missing ]] || fail "still missing after install: $missing"
}

configure_and_build() {
  local target=${1:-all}
  if [[ ! -f $BUILD/CMakeCache.txt ]]; then
    cmake -S "$ROOT" -B "$BUILD" -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/mingw-i686.cmake" \
      -DCMAKE_BUILD_TYPE=Release >"$BUILD/configure.log" 2>&1 ||
      { tail -n 40 "$BUILD/configure.log" >&2; fail "configure failed; see build/configure.log"; }
  fi
  cmake --build "$BUILD" --target "$target" -j"$JOBS" >"$BUILD/build.log" 2>&1 ||
    { grep -E -m 40 'error|Error' "$BUILD/build.log" >&2; fail "build failed; see build/build.log"; }
}

XVFB_PID=
stop_session() {
  if [[ -n ${WINEPREFIX:-} ]]; then wineserver -k >/dev/null 2>&1 || true; fi
  if [[ -n $XVFB_PID ]]; then kill "$XVFB_PID" 2>/dev/null || true; wait "$XVFB_PID" 2>/dev/null || true; fi
}

start_session() {
  # Xvfb picks a free display itself, so parallel runs do not meet.
  local n="" fifo="$BUILD/xvfb.display"
  rm -f "$fifo"
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$fifo" >"$BUILD/xvfb.log" 2>&1 &
  XVFB_PID=$!
  trap stop_session EXIT
  for _ in $(seq 100); do n=$(tr -dc 0-9 <"$fifo" 2>/dev/null); [[ -n $n ]] && break; sleep 0.1; done
  [[ -n $n ]] || fail "Xvfb did not start; see build/xvfb.log"
  export DISPLAY=":$n"

  export WINEPREFIX="$BUILD/wineprefix"
  export WINEARCH=win32
  export WINEDEBUG=-all
  export WINEDLLOVERRIDES="mscoree,mshtml="
  if [[ ! -f $WINEPREFIX/system.reg ]]; then
    wineboot -i >"$BUILD/wineboot.log" 2>&1 || fail "wineboot failed; see build/wineboot.log"
    wineserver -w
  fi
  # Unmanaged windows: without a window manager, Wine otherwise waits two
  # seconds for every shown window it hides (each dialog's end).
  if ! grep -q '^"Managed"="N"' "$WINEPREFIX/user.reg" 2>/dev/null; then
    wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >"$BUILD/wine-reg.log" 2>&1 </dev/null || true
  fi
  # A crashing test must fail at once, not wait on the debugger's crash dialog.
  if ! grep -q '^"ShowCrashDialog"=dword:00000000' "$WINEPREFIX/user.reg" 2>/dev/null; then
    wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f >>"$BUILD/wine-reg.log" 2>&1 </dev/null || true
  fi
  # A persistent server makes each later wine start quick. Start Wine's own
  # services now, with their output here: started by a test, they would hold
  # the test's output pipe open and ctest would wait for them.
  wineserver -p >/dev/null 2>&1 || true
  wine cmd /c exit >"$BUILD/wine-services.log" 2>&1 </dev/null || true
  register_scanner_control
}

# The scanner control stand-in, registered as the maker's control would be
# installed. Registering again only rewrites the same keys.
register_scanner_control() {
  local dll="$BUILD/bin/DsdStandIn.dll"
  [[ -f $dll ]] || return 0
  wine regsvr32 /s "$(winepath -w "$dll")" >"$BUILD/regsvr32.log" 2>&1 </dev/null ||
    say "warning: the scanner control stand-in could not be registered; see build/regsvr32.log"
}
