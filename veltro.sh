#!/bin/sh
# Installs what is missing, builds, and starts Veltro. Arguments go to the program
# (for instance --demo, --data-dir DIR, --sites HOST:PORT, --quit-when-loaded, --version).
set -eu
cd "$(dirname "$0")"
scripts/install-deps.sh
scripts/build.sh build
exec build/app/veltro "$@"
