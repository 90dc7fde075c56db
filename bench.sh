#!/bin/sh
# Runs the benchmarks: ./bench.sh [pool ...]; with no name, every benchmark.
set -eu
cd "$(dirname "$0")"
scripts/install-deps.sh
scripts/build.sh build
names="${*:-pool}"
for name in $names; do
    case "$name" in
    pool) build/bench/pool_bench ;;
    *) echo "unknown benchmark: $name (known: pool)" >&2; exit 2 ;;
    esac
done
