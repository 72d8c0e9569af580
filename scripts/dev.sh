#!/usr/bin/env bash
# Sets up a Debian machine for Quarvel, builds it, and runs the editor or every test.
#
#   scripts/dev.sh run [FILE]   install what is missing, build, start the editor on FILE
#                               (default: the bundled example)
#   scripts/dev.sh test         install what is missing, build, run every test and a
#                               40-second fuzzing run of each fuzz target
#   scripts/dev.sh setup        only install what is missing
#   scripts/dev.sh build        setup and build
#   scripts/dev.sh package      install and build only what the package needs, and make the
#                               Debian package in the build folder
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build_dir=${QUARVEL_BUILD_DIR:-$root/build}
fuzz_dir=${QUARVEL_FUZZ_BUILD_DIR:-$root/build-fuzz}
fuzz_seconds=${QUARVEL_FUZZ_SECONDS:-40}  # per target
jobs=$(nproc 2>/dev/null || echo 2)

# What building the editor and its package needs, and what only the tests need beside it.
build_packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-svg-dev libgl-dev libspng-dev nlohmann-json3-dev
  dpkg-dev file
)
test_packages=(
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  libstb-dev
  clang libclang-rt-14-dev
  fonts-dejavu-core xvfb xauth
  desktop-file-utils appstream libxml2-utils shared-mime-info groff-base lintian
)
packages=("${build_packages[@]}" "${test_packages[@]}")

say() { printf '\033[1m==> %s\033[0m\n' "$*"; }

# Installs the Debian packages named (default: every package of the list) that are missing.
setup() {
  local wanted=("$@") missing=()
  [ ${#wanted[@]} -ne 0 ] || wanted=("${packages[@]}")
  for p in "${wanted[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
      missing+=("$p")
    fi
  done
  if [ ${#missing[@]} -eq 0 ]; then
    return 0
  fi
  say "Installing: ${missing[*]}"
  local sudo=()
  if [ "$(id -u)" -ne 0 ]; then
    if ! command -v sudo >/dev/null; then
      echo "These Debian packages are missing and sudo is not available: ${missing[*]}" >&2
      echo "Install them as root, then run this command again." >&2
      exit 1
    fi
    sudo=(sudo)
  fi
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# Builds everything, or with "shipped" only what the package ships (no tests, benchmarks or
# fuzzing). Both use the same folder and flags, so a package made after the tests rebuilds
# nothing.
build() {
  local parts=ON
  [ "${1:-}" != shipped ] || parts=OFF
  say "Building in $build_dir"
  cmake -S "$root" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUARVEL_WERROR=ON \
    -DQUARVEL_BUILD_TESTS=$parts -DQUARVEL_BUILD_BENCH=$parts >/dev/null
  cmake --build "$build_dir" -j "$jobs"
}

run_tests() {
  say "Running the tests"
  QT_QPA_PLATFORM=offscreen ctest --test-dir "$build_dir" --output-on-failure -j "$jobs"

  say "Building the fuzzing targets (clang, ASan, UBSan)"
  cmake -S "$root" -B "$fuzz_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_COMPILER=clang++ -DQUARVEL_FUZZ=ON -DQUARVEL_WERROR=ON >/dev/null
  cmake --build "$fuzz_dir" -j "$jobs"

  # Each fuzz target with the folder of its seeds.
  local targets=(
    "fuzz_load fuzz/corpus"
    "fuzz_bmp fuzz/corpus-bmp"
    "fuzz_png fuzz/corpus-png"
    "fuzz_sheet_json fuzz/corpus-sheet"
  )
  local entry
  for entry in "${targets[@]}"; do
    # shellcheck disable=SC2086
    fuzz_one $entry || return 1
  done
  say "All tests passed"
}

# Runs one fuzz target on a copy of its seeds for $fuzz_seconds seconds.
fuzz_one() {
  local target=$1 seeds=$2 work status=0
  say "Fuzzing $target for ${fuzz_seconds} seconds"
  work=$(mktemp -d)
  cp "$root/$seeds"/* "$work"/
  # Any crash, leak or sanitizer report makes libFuzzer exit non-zero.
  (cd "$work" && "$fuzz_dir/fuzz/$target" -max_total_time="$fuzz_seconds" -max_len=65536 \
    -rss_limit_mb=2048 -print_final_stats=1 "$work" 2>&1 | tail -n 25) || {
    echo "Fuzzing $target found a fault." >&2
    status=1
  }
  if ls "$work"/crash-* "$work"/leak-* "$work"/timeout-* "$work"/oom-* >/dev/null 2>&1; then
    echo "Fuzzing $target left a failing input." >&2
    status=1
  fi
  rm -rf "$work"
  return $status
}

package() {
  say "Making the Debian package"
  (cd "$build_dir" && cpack -G DEB)
}

run_editor() {
  local file=${1:-$root/examples/sample.jam}
  if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
    cat >&2 <<EOF
Quarvel is built ($build_dir/app/quarvel), but there is no display to show it on.
Run it on a desktop, or in a virtual display with:
  xvfb-run -a scripts/dev.sh run
EOF
    exit 1
  fi
  say "Starting Quarvel on $file"
  exec "$build_dir/app/quarvel" "$file"
}

case "${1:-}" in
  setup) setup ;;
  build) setup; build ;;
  run) setup; build; shift; run_editor "$@" ;;
  test) setup; build; run_tests ;;
  package) setup "${build_packages[@]}"; build shipped; package ;;
  *)
    sed -n '2,11p' "$0" | sed 's/^# \{0,1\}//'
    exit 2
    ;;
esac
