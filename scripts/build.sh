#!/bin/sh
# Configures and builds into the given folder: scripts/build.sh BUILD_DIR [cmake options...]
set -eu
cd "$(dirname "$0")/.."
dir="$1"
shift
cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
cmake --build "$dir" --parallel "$(nproc)"
