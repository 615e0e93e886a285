#!/usr/bin/env bash
# Runs one test in a fresh temporary HOME and XDG folders, offscreen, so that
# no test touches the user's files or another test's.
set -u
dir=$(mktemp -d "${TMPDIR:-/tmp}/quillow-test.XXXXXX")
trap 'rm -rf "$dir"' EXIT
mkdir -p "$dir/home" "$dir/config" "$dir/data" "$dir/cache" "$dir/runtime"
chmod 700 "$dir/runtime"
export HOME="$dir/home" XDG_CONFIG_HOME="$dir/config" XDG_DATA_HOME="$dir/data" \
       XDG_CACHE_HOME="$dir/cache" XDG_RUNTIME_DIR="$dir/runtime" \
       QT_QPA_PLATFORM=offscreen LC_ALL=C.UTF-8 TZ="${TZ:-UTC}"
unset XDG_DOCUMENTS_DIR
# No session bus unless a test starts its own: an address where none listens
# keeps libdbus from finding the user's bus (or autolaunching one).
export DBUS_SESSION_BUS_ADDRESS="unix:path=$dir/runtime/no-session-bus"
"$@"
