#!/bin/sh
# The layer check on one-file trees: each case is a file, the line it holds and whether the
# check lets it pass. Prints "N passed, N failed" and fails when a case went the wrong way.
set -eu
check="$(cd "$(dirname "$0")" && pwd)/check-layers.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

passed=0
failed=0
while IFS='|' read -r file text expect; do
    [ -n "$file" ] || continue
    tree="$work/tree"
    rm -rf "$tree"
    mkdir -p "$tree/$(dirname "$file")"
    printf '%s\n' "$text" >"$tree/$file"
    if sh "$check" "$tree" >"$work/out" 2>&1; then got=pass; else got=fail; fi
    if [ "$got" = "$expect" ]; then
        passed=$((passed + 1))
    else
        failed=$((failed + 1))
        echo "FAILED: $file holding '$text' should $expect, did $got:"
        cat "$work/out"
    fi
done <<'EOF'
engine/Gbk.cpp|#include "base/CodePage.h"|pass
engine/Gbk.cpp|#include "store/TextFunctions.h"|fail
store/TextFile.cpp|#include "engine/HttpClient.h"|fail
base/CodePage.cpp|#include "store/TextFunctions.h"|fail
base/CodePage.cpp|#include <QStringDecoder>|pass
engine/MyThreadPool.h|#include "collect/GetlistState.h"|pass
engine/MyHTTPtask.h|  #  include "publish/PostState.h"|pass
engine/ThreadPool.h|#include "collect/GetlistState.h"|fail
collect/CollectRun.cpp|#include "codegen/CodeTemplate.h"|pass
publish/PostBody.cpp|#include "codegen/CodeGeneration.h"|fail
collect/CollectRun.cpp|#include "publish/PostState.h"|fail
codegen/CodeGeneration.cpp|#include "collect/CollectRun.h"|fail
publish/PostState.cpp|#include "affiliate/CaiJiState.h"|fail
affiliate/CaiJiState.cpp|#include "engine/HTTPtask.h"|pass
sites/Services.cpp|#include "engine/OutsideHosts.h"|pass
sites/Services.cpp|#include "engine/HttpClient.h"|fail
sites/Services.cpp|#include "store/dm.h"|fail
ui/main.cpp|#include "app/DemoData.h"|fail
ui/frmMain.cpp|#include "sites/SitesServer.h"|fail
ui/frmMain.cpp|#include "collect/CollectRun.h"|pass
app/window_main.cpp|#include "ui/frmMain.h"|pass
app/window_main.cpp|#include "sites/SitesServer.h"|pass
store/dm.cpp|#include <ui/frmMain.h>|fail
store/dm.cpp|#include "../ui/frmMain.h"|fail
store/dm.cpp|#include "tests/support/TestSupport.h"|fail
store/dm.cpp|#include "Schema.h"|pass
store/dm.cpp|// #include "ui/frmMain.h" was here once|pass
engine/HttpClient.cpp|#include <curl/curl.h>|pass
EOF

echo "layers: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
