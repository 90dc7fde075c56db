#!/bin/sh
# Runs the benchmarks: ./bench.sh [pool|lists|collect|codes|publish|start ...]; with no name,
# every benchmark.
set -eu
cd "$(dirname "$0")"
scripts/install-deps.sh
scripts/build.sh build
names="${*:-pool lists collect codes publish start}"
for name in $names; do
    case "$name" in
    pool) build/bench/pool_bench ;;
    lists) build/bench/lists_bench ;;
    collect)
        # The peer of the collection benchmark.
        dpkg-query -W -f='${Status}' python3-scrapy 2>/dev/null | grep -q "install ok installed" ||
            DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends python3-scrapy
        build/bench/collect_bench ;;
    codes) build/bench/codes_bench ;;
    publish) build/bench/publish_bench ;;
    start) build/bench/start_bench ;;
    *) echo "unknown benchmark: $name (known: pool lists collect codes publish start)" >&2; exit 2 ;;
    esac
done
