#!/bin/sh
# What the build cannot see of the layers:  scripts/check-layers.sh [SOURCE_DIR]
# The build gives each layer an include folder of its own, so an include of a layer above does
# not compile and a call into one does not link (cmake/Layers.cmake). Three things pass the
# compiler all the same, and this check fails on them in the program's folders (tests/ and
# bench/ stand outside):
#   - an include that climbs out of its folder ("../ui/MainWindow.h") and so past the include folder;
#   - Qt Widgets or QtWebEngine named by module path (<QtWidgets/QWidget>) outside ui/ and app/,
#     since Qt's own include folder holds every module;
#   - SQL outside store/, whose gateways are the only place that speaks to the store.
set -eu
root="${1:-$(dirname "$0")/..}"
cd "$root"

folders="base store engine codegen collect affiliate publish workspace sites ui app"
for folder in $folders; do
    if [ -d "$folder" ]; then
        find "$folder" -type f \( -name '*.h' -o -name '*.hpp' -o -name '*.cpp' \)
    fi
done | sort | awk '
{
    file = $0
    own = substr(file, 1, index(file, "/") - 1)
    checked++
    line = 0
    while ((getline text < file) > 0) {
        line++
        wrong = ""
        if (text ~ /^[ \t]*#[ \t]*include[ \t]*[<"]/) {
            target = text
            sub(/^[ \t]*#[ \t]*include[ \t]*[<"]/, "", target)
            sub(/[">].*$/, "", target)
            if (target ~ /(^|\/)\.\.\//) {
                wrong = "includes " target ": climbs out of its folder"
            } else if (own != "ui" && own != "app" && target ~ /^Qt(Widgets|WebEngine)/) {
                wrong = "includes " target ": widgets belong to ui/ and app/"
            }
        } else if (own != "store" && text !~ /^[ \t]*\/\// &&
                   text ~ /"[^"]*(SELECT |INSERT INTO|DELETE FROM|CREATE TABLE|UPDATE [A-Za-z_]+ SET|PRAGMA )/) {
            wrong = "holds SQL: statements belong to the gateways of store/"
        }
        if (wrong != "") {
            printf "layers: %s:%d %s\n", file, line, wrong
            bad++
        }
    }
    close(file)
}
END {
    if (checked == 0) {
        print "layers: no source files found" > "/dev/stderr"
        exit 1
    }
    printf "layers: %d files checked, %d wrong\n", checked, bad
    exit bad > 0
}'
