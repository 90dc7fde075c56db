#!/bin/sh
# Builds the fuzzing harnesses (clang, libFuzzer, AddressSanitizer, UndefinedBehaviorSanitizer)
# into build-fuzz/ and runs them, each starting from the pages of the stand-in sites and from
# what earlier runs found interesting (build-fuzz/corpus/NAME).
#   ./fuzz.sh                 every harness for 10 seconds (the smoke CI runs)
#   ./fuzz.sh NAME [SECONDS]  one harness (default 600 seconds); NAME,NAME,... several
#   ./fuzz.sh all SECONDS     every harness, SECONDS each
# Harnesses: result_pages affiliate_pages blog_answers post_body code_templates text.
# A finding is written to build-fuzz/findings/ and ends the run with status 1; replay it with
# build-fuzz/fuzz/fuzz_NAME FILE.
set -eu
cd "$(dirname "$0")"
scripts/install-deps.sh
harnesses="result_pages affiliate_pages blog_answers post_body code_templates text"
case "${1:-}" in
"") names="$harnesses" seconds=10 ;;
all) names="$harnesses" seconds="${2:-600}" ;;
*)
    names=$(echo "$1" | tr ',' ' ')
    for name in $names; do
        echo " $harnesses " | grep -q " $name " || {
            echo "fuzz.sh: no harness $name (harnesses: $harnesses)" >&2
            exit 2
        }
    done
    seconds="${2:-600}"
    ;;
esac

CC=clang CXX=clang++ scripts/build.sh build-fuzz -DVELTRO_FUZZ=ON
export ASAN_OPTIONS="detect_leaks=0:abort_on_error=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
seeds=$(mktemp -d)
trap 'rm -rf "$seeds"' EXIT
build-fuzz/fuzz/fuzz_seeds "$seeds"
mkdir -p build-fuzz/findings

# One harness; its log in build-fuzz/fuzz-NAME.log, its status in build-fuzz/fuzz-NAME.status.
run() {
    name="$1"
    corpus="build-fuzz/corpus/$name"
    mkdir -p "$corpus"
    "build-fuzz/fuzz/fuzz_$name" -max_total_time="$seconds" -max_len=65536 -timeout=10 \
        -rss_limit_mb=2048 -print_final_stats=1 \
        -artifact_prefix="build-fuzz/findings/$name-" "$corpus" "$seeds/$name" \
        >"build-fuzz/fuzz-$name.log" 2>&1
    echo $? >"build-fuzz/fuzz-$name.status"
}

# As many at once as the machine has cores.
cores=$(nproc)
echo "fuzzing $names, $seconds s each, $cores at once"
batch=""
for name in $names; do
    run "$name" &
    batch="$batch $name"
    if [ "$(echo $batch | wc -w)" -ge "$cores" ]; then
        wait
        batch=""
    fi
done
wait

status=0
for name in $names; do
    log="build-fuzz/fuzz-$name.log"
    if [ "$(cat "build-fuzz/fuzz-$name.status")" != 0 ]; then
        tail -n 60 "$log"
        echo "fuzz.sh: $name found something: build-fuzz/findings/$name-*" >&2
        status=1
        continue
    fi
    # The last status line (executions, coverage, corpus) and the rate.
    echo "$name: $(grep -E '^#[0-9]+' "$log" | tail -n 1)"
    echo "$name: $(grep -E 'stat::(number_of_executed_units|average_exec_per_sec|peak_rss_mb)' "$log" | tr -s ' \n' ' ')"
done
exit $status
