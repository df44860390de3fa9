#!/usr/bin/env bash
# Installs what is missing, builds Hullmark (Release) and starts it.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/setup.sh
hullmark_install "${hullmark_packages[@]}"

cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DHULLMARK_TESTS=OFF >/dev/null
cmake --build build/release --target hullmark
exec build/release/src/app/hullmark "$@"
