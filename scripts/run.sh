#!/usr/bin/env bash
# Installs what the program needs, builds it and its data, lays them out in
# one folder as the installation would, and starts HovLex there.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib.sh
# shellcheck disable=SC2086
ensure_packages $BUILD_PACKAGES $RUN_PACKAGES
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j"$(jobs_count)"
if [ ! -x build/src/platform/qt/hovlex/HovLex ]; then
  echo "The desktop program HovLex is not built yet in this version; the libraries and the tool are (build/src/tools/hoverlex)."
  exit 0
fi
