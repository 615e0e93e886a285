#!/usr/bin/env bash
# Installs what is missing, builds Quillow and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUILLOW_BUILD_TESTS=OFF >/dev/null
cmake --build build --target quillow
exec build/bin/quillow "$@"
