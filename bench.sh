#!/bin/sh
# Runs the benchmarks: ./bench.sh [pool ...]; with no name, every benchmark.
set -eu
cd "$(dirname "$0")"
scripts/install-deps.sh
scripts/build.sh build
names="${*:-pool lists}"
for name in $names; do
    case "$name" in
    pool) build/bench/pool_bench ;;
    lists) build/bench/lists_bench ;;
    *) echo "unknown benchmark: $name (known: pool lists)" >&2; exit 2 ;;
    esac
done
