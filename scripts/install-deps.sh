#!/bin/sh
# Installs the Debian packages the project builds, tests and runs with, when any is missing.
set -eu

PACKAGES="build-essential cmake ninja-build pkg-config git
qt6-base-dev qt6-webengine-dev libqt6sql6-sqlite libqt6sql6-psql libpq-dev postgresql
libcurl4-openssl-dev libpcre2-dev libcpp-httplib-dev libgtest-dev libsqlite3-dev sqlite3
curl xvfb xauth fonts-wqy-microhei libgl1-mesa-dri qt6-translations-l10n
clang libclang-rt-14-dev"

missing=""
for p in $PACKAGES; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing="$missing $p"
    fi
done
[ -z "$missing" ] && exit 0

echo "Installing:$missing"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then
    SUDO="sudo"
fi
$SUDO apt-get update -qq
# shellcheck disable=SC2086
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends $missing
