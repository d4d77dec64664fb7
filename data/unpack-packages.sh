#!/usr/bin/env bash
# unpack-packages.sh DIR PACKAGE...: fetches each Debian package with
# apt-get download and unpacks it under DIR/root, without installing it:
# the font packages the prototypes are taught from must not become faces of
# the machine, which the reader would search as installed. A package once
# unpacked is not fetched again.
set -euo pipefail
dir="$1"
shift
mkdir -p "$dir/debs" "$dir/root" "$dir/unpacked"
for p in "$@"; do
  [ -e "$dir/unpacked/$p" ] && continue
  rm -f "$dir/debs/${p}"_*.deb
  if ! (cd "$dir/debs" && apt-get download "$p" >/dev/null 2>&1); then
    echo "cannot fetch the Debian package $p (apt-get download $p)" >&2
    exit 1
  fi
  for deb in "$dir/debs/${p}"_*.deb; do dpkg-deb -x "$deb" "$dir/root"; done
  rm -f "$dir/debs/${p}"_*.deb
  touch "$dir/unpacked/$p"
done
