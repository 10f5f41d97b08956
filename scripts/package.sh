#!/usr/bin/env bash
# Builds everything and lays out the release package: the folder
# build/package/OrvandelDrovane-<version>/ and the same as a ZIP beside it.
set -euo pipefail
src=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$src/build}
"$src/scripts/bootstrap.sh"
BUILD_DIR=$build "$src/scripts/build.sh" >"${TMPDIR:-/tmp}/orv-package-build.log" 2>&1 \
  || { cat "${TMPDIR:-/tmp}/orv-package-build.log"; exit 1; }
grep -- '-- package: ' "${TMPDIR:-/tmp}/orv-package-build.log" | sed 's/^-- //'
