#!/bin/sh
# The check of what the build cannot see, on one-file trees: each case is a file, the line it holds and whether the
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
engine/Gbk.cpp|#include "store/TextFunctions.h"|pass
store/Store.cpp|#include "../ui/MainWindow.h"|fail
collect/CollectRun.cpp|#  include "engine/../ui/MainWindow.h"|fail
store/Store.cpp|#include "Schema.h"|pass
engine/Run.cpp|#include <QtWidgets/QWidget>|fail
collect/CollectRun.cpp|#include <QtWebEngineCore/QWebEngineProfile>|fail
ui/MainWindow.cpp|#include <QtWidgets/QWidget>|pass
engine/HttpClient.cpp|#include <curl/curl.h>|pass
publish/PublishRun.cpp|const char* q = "SELECT AId FROM Q_QAticles";|fail
ui/tabs/ProductsTab.cpp|lvAList->Load(conn, "DELETE FROM Q_Aticles WHERE GId = 1");|fail
app/cli_main.cpp|QString s = "UPDATE Q_Rules SET RName = 'x'";|fail
store/Sql.h|inline constexpr char kGroups[] = "SELECT GId,GName FROM Q_TaokeGroup";|pass
collect/CollectTexts.h|// "SELECT" in a comment is no statement|pass
publish/PublishTexts.h|inline constexpr char kPosted[] = "成功发布文章：";|pass
workspace/Workspace.cpp|const char* q = "DELETE FROM Q_Aticles";|fail
workspace/Workspace.cpp|#include <QtWidgets/QWidget>|fail
EOF

echo "layers: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
