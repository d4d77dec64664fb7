#!/usr/bin/env bash
# Installs what the tests need, builds everything and runs every test: the
# normal build, the same tests under AddressSanitizer and
# UndefinedBehaviorSanitizer, and the fuzz targets for a bounded time.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib.sh
# shellcheck disable=SC2086
ensure_packages $BUILD_PACKAGES $RUN_PACKAGES $TEST_PACKAGES

jobs=$(jobs_count)
# Tests that need an X server start their own Xvfb; nothing here may lean on
# the caller's display.
unset DISPLAY WAYLAND_DISPLAY
export QT_QPA_PLATFORM=offscreen

# The tests check the shipped data: a Debian package it is built from that is
# missing fails the build, named, rather than leaving a part out.
echo "== build"
cmake -S . -B build -DHOVERLEX_REQUIRE_DATA=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j"$jobs"
echo "== tests"
ctest --test-dir build --output-on-failure -j"$jobs" --timeout 600

echo "== build with sanitizers"
cmake -S . -B build-asan -DHOVERLEX_SANITIZE=ON -DHOVERLEX_BENCH=OFF -DHOVERLEX_REQUIRE_DATA=ON \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build-asan -j"$jobs"
echo "== tests with sanitizers"
# strict_string_checks stays off: it reports the system's own libxkbcommon at
# every Qt start on X11.
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0"
export LSAN_OPTIONS="suppressions=$PWD/scripts/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
ctest --test-dir build-asan --output-on-failure -j"$jobs" --timeout 900

echo "== fuzz"
if ls fuzz/*Fuzz.cpp >/dev/null 2>&1; then
  cmake -S . -B build-fuzz -DHOVERLEX_FUZZ=ON -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo
  cmake --build build-fuzz -j"$jobs"
  for f in build-fuzz/fuzz/*Fuzz; do
    name=$(basename "$f")
    corpus="build-fuzz/corpus-$name"
    mkdir -p "$corpus"
    seeds=()
    [ -d "fuzz/seeds/$name" ] && seeds=("fuzz/seeds/$name")
    # The settings file also runs with inputs of a few hundred KB, so that a
    # cost that grows faster than the file shows as a time-out.
    sizes=()
    [ "$name" = RegFileFuzz ] && sizes=(-max_len=400000)
    echo "-- $name"
    "$f" -max_total_time="${HOVERLEX_FUZZ_SECONDS:-30}" -timeout=10 -rss_limit_mb=2048 "${sizes[@]}" \
      -print_final_stats=1 "$corpus" "${seeds[@]}" 2>&1 | tail -n 12
    [ "${PIPESTATUS[0]}" -eq 0 ] || { echo "fuzz target $name failed"; exit 1; }
  done
fi
echo "== all tests passed"
