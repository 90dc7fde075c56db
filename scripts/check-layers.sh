#!/bin/sh
# Fails when a source file includes a folder of a layer above its own:
#   scripts/check-layers.sh [SOURCE_DIR]
# The folders read as layers, bottom up; a folder may include its own files and those named
# for it below, nothing else of the project (tests/ and bench/ stand outside and may include
# anything).
#   base                    Qt Core helpers
#   engine, store           side by side, neither knows the other
#   codegen                 code generation, whose template expansion the other runs may use
#   collect affiliate publish   the runs; they do not know each other
#   sites                   the stand-in sites: the outside hosts' names at most
#   ui                      the window
#   app                     the programs
set -eu
root="${1:-$(dirname "$0")/..}"
cd "$root"

# Folder, then what it may include: folders, or single files as folder/file.
rules='
base
engine base
store base
codegen base engine store
collect base engine store codegen/CodeTemplate.h
affiliate base engine store codegen/CodeTemplate.h
publish base engine store codegen/CodeTemplate.h
sites engine/OutsideHosts.h
ui base engine store codegen collect affiliate publish
app base engine store codegen collect affiliate publish sites ui
'
# The chief headers of the job pools and task classes gather the jobs' own classes.
exceptions='
engine/MyThreadPool.h collect affiliate publish
engine/MyHTTPtask.h collect affiliate publish
'
# Folders of the project that no layer includes.
outside="tests bench"

folders=$(printf '%s\n' "$rules" | awk 'NF { print $1 }')
for folder in $folders; do
    if [ -d "$folder" ]; then
        find "$folder" -type f \( -name '*.h' -o -name '*.hpp' -o -name '*.cpp' \)
    fi
done | sort | awk -v rules="$rules" -v exceptions="$exceptions" \
    -v folders="$folders" -v outside="$outside" '
function load(text, table,    lines, n, i, words, m, j) {
    n = split(text, lines, "\n")
    for (i = 1; i <= n; i++) {
        m = split(lines[i], words, " ")
        if (m == 0) continue
        table[words[1]] = " "
        for (j = 2; j <= m; j++) table[words[1]] = table[words[1]] words[j] " "
    }
}
function allowed(list, target, top) {
    return index(list, " " top " ") > 0 || index(list, " " target " ") > 0
}
BEGIN {
    load(rules, may)
    load(exceptions, extra)
    n = split(folders " " outside, known, " ")
    for (i = 1; i <= n; i++) project[known[i]] = 1
}
{
    file = $0
    own = substr(file, 1, index(file, "/") - 1)
    checked++
    line = 0
    while ((getline text < file) > 0) {
        line++
        if (text !~ /^[ \t]*#[ \t]*include[ \t]*[<"]/) continue
        target = text
        sub(/^[ \t]*#[ \t]*include[ \t]*[<"]/, "", target)
        sub(/[">].*$/, "", target)
        slash = index(target, "/")
        if (slash == 0) continue
        top = substr(target, 1, slash - 1)
        if (top == ".." || target ~ /(^|\/)\.\.\//) {
            wrong = "climbs out of its folder"
        } else if (!(top in project)) {
            continue
        } else if (top == own || allowed(may[own], target, top) ||
                   (file in extra && allowed(extra[file], target, top))) {
            continue
        } else {
            wrong = own " may use:" (may[own] == " " ? " nothing of the project" : may[own])
        }
        printf "layers: %s:%d includes %s (%s)\n", file, line, target, wrong
        bad++
    }
    close(file)
}
END {
    if (checked == 0) {
        print "layers: no source files found" > "/dev/stderr"
        exit 1
    }
    printf "layers: %d files checked, %d wrong includes\n", checked, bad
    exit bad > 0
}'
