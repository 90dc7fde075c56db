#!/bin/sh
# Runs the benchmarks: ./bench.sh [pool|lists|collect|codes|publish|start|team ...]; with no
# name, every benchmark. codes, publish and team start a throw-away PostgreSQL server
# (scripts/test-postgres.sh) for their lines on a shared store.
set -eu
cd "$(dirname "$0")"
scripts/install-deps.sh
scripts/build.sh build
names="${*:-pool lists collect codes publish start team}"
postgres() {
    if [ -z "${VELTRO_BENCH_POSTGRES:-}" ]; then
        VELTRO_BENCH_POSTGRES=$(scripts/test-postgres.sh start-clean build/bench-postgres)
        export VELTRO_BENCH_POSTGRES
        trap 'scripts/test-postgres.sh stop build/bench-postgres' EXIT
    fi
}
for name in $names; do
    case "$name" in
    pool) build/bench/pool_bench ;;
    lists) build/bench/lists_bench ;;
    collect)
        # The peer of the collection benchmark.
        dpkg-query -W -f='${Status}' python3-scrapy 2>/dev/null | grep -q "install ok installed" ||
            DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends python3-scrapy
        build/bench/collect_bench ;;
    codes) postgres && build/bench/codes_bench ;;
    publish) postgres && build/bench/publish_bench ;;
    start) build/bench/start_bench ;;
    team) postgres && build/bench/team_bench ;;
    *) echo "unknown benchmark: $name (known: pool lists collect codes publish start team)" >&2; exit 2 ;;
    esac
done
