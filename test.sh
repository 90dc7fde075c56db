#!/bin/sh
# Installs what is missing, builds and runs every test.
#   ./test.sh          the normal build (build/)
#   ./test.sh --asan   with AddressSanitizer and UndefinedBehaviorSanitizer (build-asan/)
set -eu
cd "$(dirname "$0")"
scripts/install-deps.sh

dir=build
options=""
if [ "${1:-}" = "--asan" ]; then
    dir=build-asan
    options="-DVELTRO_SANITIZE=ON -DVELTRO_BENCH=OFF"
    # QtWebEngine itself frees some objects through a base of another size.
    export ASAN_OPTIONS="detect_leaks=0:abort_on_error=1:new_delete_type_mismatch=0"
    export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
fi
# shellcheck disable=SC2086
scripts/build.sh "$dir" $options

export QT_QPA_PLATFORM=offscreen
export QTWEBENGINE_DISABLE_SANDBOX=1
cd "$dir"
exec ctest --output-on-failure --parallel "$(nproc)" --timeout 300
