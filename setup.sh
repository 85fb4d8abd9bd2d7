#!/usr/bin/env bash
# Installs what is missing on a Debian 12 machine, builds, and then either starts the viewer on the
# simulated cameras or runs the whole test suite.
#
#   ./setup.sh viewer   Release build in build/release, then start the viewer
#   ./setup.sh test     sanitizer builds in build/asan (every test) and build/tsan (the threaded
#                       pipeline) and a Release build in build/release-tests (the unit and widget
#                       tests, so that nothing passes only at one optimisation level or with one
#                       allocator), each with warnings as errors, then run them with ctest
#   ./setup.sh screenshots [DIR]
#                       Release build in build/shots (the end-to-end test binary only), then a
#                       fixed tour of the viewer under Xvfb that writes PNG pictures of its main
#                       states into DIR (default: $TAVIROLUMENA_SHOTS_DIR, else ./screenshots)
#
# Works as root without a prompt, and through sudo otherwise. Re-running it is cheap: installed
# packages are skipped and the builds are incremental (through ccache when it is installed).
set -euo pipefail
cd "$(dirname "$(readlink -f "$0")")"

PACKAGES=(
  build-essential cmake ninja-build ccache pkg-config
  qtbase5-dev qtbase5-dev-tools qttools5-dev qttools5-dev-tools libqt5opengl5-dev
  libopencv-dev libopencv-contrib-dev
  libpcl-dev libyaml-cpp-dev libssl-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth libgl1-mesa-dri libglx-mesa0 fonts-dejavu-core
  # The forms name Arial (Liberation Sans has its metrics) and need a CJK face for Chinese and
  # Japanese texts.
  fonts-liberation fonts-wqy-microhei
)

install_missing() {
  local missing=()
  for pkg in "${PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" || missing+=("$pkg")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  local sudo=()
  [ "$(id -u)" -ne 0 ] && sudo=(sudo)
  echo "Installing: ${missing[*]}"
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -q
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
}

njobs() { nproc 2>/dev/null || echo 2; }

configure() {   # dir, then extra cmake arguments
  local dir=$1; shift
  cmake -S . -B "$dir" -G Ninja "$@" >/dev/null
}

configure_and_build() {   # dir, then extra cmake arguments
  configure "$@"
  cmake --build "$1" --parallel "$(njobs)"
}

run_viewer() {
  configure_and_build build/release -DCMAKE_BUILD_TYPE=Release \
    -DTAVIROLUMENA_BUILD_TESTS=OFF -DTAVIROLUMENA_BUILD_BENCH=OFF
  if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    cat <<'MSG'
Built build/release/bin/Tavirolumena, but this session has no display and the viewer needs one.
Run it under a virtual X server instead:
  xvfb-run -a -s "-screen 0 1920x1080x24" build/release/bin/Tavirolumena
MSG
    return 0
  fi
  exec build/release/bin/Tavirolumena
}

run_tests() {
  # CI builds our own targets with warnings as errors: a new warning fails the run.
  local strict=-DTAVIROLUMENA_WARNINGS_AS_ERRORS=ON
  configure_and_build build/asan -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    "-DTAVIROLUMENA_SANITIZE=address;undefined" "$strict"
  (cd build/asan && ctest --output-on-failure --parallel "$(njobs)")
  # ThreadSanitizer cannot share a process with AddressSanitizer: the threaded pipeline (camera
  # library and controller) gets a build of its own.
  configure_and_build build/tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAVIROLUMENA_SANITIZE=thread \
    -DTAVIROLUMENA_BUILD_APP=OFF -DTAVIROLUMENA_BUILD_BENCH=OFF "$strict"
  (cd build/tsan && ctest --output-on-failure --parallel "$(njobs)" -L unit -R 'test_(sdk|control)')
  # The unit and widget tests once more as users build them: Release, no sanitizer, glibc's
  # allocator (which hands a freed block straight back, where AddressSanitizer's quarantine
  # does not). Only their binaries are built; the OpenGL, end-to-end and soak binaries run in
  # build/asan.
  configure build/release-tests -DCMAKE_BUILD_TYPE=Release -DTAVIROLUMENA_BUILD_BENCH=OFF "$strict"
  cmake --build build/release-tests --parallel "$(njobs)" \
    --target test_sdk test_common test_control test_widget test_graph
  (cd build/release-tests && ctest --output-on-failure --parallel "$(njobs)" -L '^(unit|gui)$')
}

run_screenshots() {   # [dir]
  local dir=${1:-${TAVIROLUMENA_SHOTS_DIR:-screenshots}}
  mkdir -p "$dir"
  dir=$(readlink -f "$dir")
  cmake -S . -B build/shots -G Ninja -DCMAKE_BUILD_TYPE=Release -DTAVIROLUMENA_BUILD_BENCH=OFF \
    >/dev/null
  cmake --build build/shots --parallel "$(njobs)" --target test_e2e
  # Old pictures of the tour would pass for new ones; other files in the folder are left alone.
  find "$dir" -maxdepth 1 -name '[0-9][0-9]_*.png' -delete
  # A real X server with Mesa's software OpenGL, at the size the viewer is shown maximized on.
  TAVIROLUMENA_SHOTS_DIR="$dir" QT_QPA_PLATFORM=xcb LIBGL_ALWAYS_SOFTWARE=1 \
    xvfb-run -a -s "-screen 0 1920x1080x24" \
    build/shots/tests/test_e2e --gtest_filter='ScreenshotTour.*'
  echo "Screenshots: $(find "$dir" -maxdepth 1 -name '[0-9][0-9]_*.png' | wc -l) pictures in $dir"
}

case "${1:-}" in
  viewer) install_missing; run_viewer ;;
  test) install_missing; run_tests ;;
  screenshots) install_missing; run_screenshots "${2:-}" ;;
  *) echo "usage: $0 viewer|test|screenshots [DIR]" >&2; exit 2 ;;
esac
