#!/usr/bin/env bash
# Builds the browser version and lays out its static site; prints the site folder on its last line.
# The libraries come from scripts/web-libs.sh's cache, built there once per version set.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
cd "$here"
scripts/ensure-packages.sh >&2
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}
export EMCC_SKIP_SANITY_CHECK=1
[ -x /usr/bin/python3 ] && export EMSDK_PYTHON=/usr/bin/python3
prefix=$(scripts/web-libs.sh | tail -1)
build=${CASHFALL_WEB_BUILD_DIR:-$here/build-web}
jobs=${CASHFALL_WEB_JOBS:-$(nproc)}
mkdir -p "$build"
# Warnings stay warnings here even where CI makes them errors: the 32-bit target flags narrowings
# that the 64-bit desktop build, where the code's authors build, cannot show them.
emcmake cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DCASHFALL_WEB_PREFIX="$prefix" \
  -DCASHFALL_ASSET_DIR=/assets -DCASHFALL_WERROR=OFF >"$build/configure.log" 2>&1 ||
  { cat "$build/configure.log" >&2; echo "web-build: configuring failed" >&2; exit 1; }
cmake --build "$build" -j"$jobs" --target cashfall >&2

site=$build/site
rm -rf "$site.new"
mkdir -p "$site.new"
cp web/shell/index.html web/shell/loader.js web/shell/manifest.webmanifest "$site.new/"
cp "$build/cashfall.js" "$build/cashfall.wasm" "$build/cashfall.data" "$site.new/"
if [ ! -f "$build/icons/icon-512.png" ] || [ scripts/web-icons.py -nt "$build/icons/icon-512.png" ]; then
  mkdir -p "$build/icons"
  python3 scripts/web-icons.py "$build/icons"
fi
cp "$build/icons/"*.png "$site.new/"
# The offline copy's version: a new build is a new service worker, which replaces the old copy.
version=$(cat "$site.new/"* | sha256sum | cut -c1-16)
sed "s/@CASHFALL_BUILD@/$version/" web/shell/sw.js >"$site.new/sw.js"
rm -rf "$site"
mv "$site.new" "$site"
echo "$site"
