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

# The browser's copy of the assets, for its data file: fonts subset to the characters the game can
# show (printable ASCII, Latin-1, punctuation and every other character the game's data and code
# hold that the font has), sounds in Ogg Vorbis. assets/ itself is left as it is. Staged again only
# when the assets or this recipe change; the stamp's change makes the program's data relink.
assets=$build/assets
key=$( { find assets -type f -print0 | sort -z | xargs -0 sha256sum; sha256sum "$0"; } | sha256sum | cut -c1-16)
if [ "$(cat "$assets.stamp" 2>/dev/null)" != "$key" ]; then
  rm -rf "$assets.new"
  cp -r assets "$assets.new"
  # How the assets were made is no data for the game.
  find "$assets.new" \( -name '*.md' -o -name '*.sh' -o -name '*.py' \) -delete
  text=$(/usr/bin/python3 -c '
import pathlib, sys
seen = set()
for root in ("assets", "src"):
    for p in pathlib.Path(root).rglob("*"):
        if p.suffix in (".json", ".cpp", ".h"):
            seen.update(c for c in p.read_text(errors="ignore") if ord(c) > 126)
print(",".join("U+%04X" % ord(c) for c in sorted(seen)))')
  find "$assets.new" \( -name '*.ttf' -o -name '*.otf' \) -print0 | while IFS= read -r -d '' font; do
    /usr/bin/python3 -m fontTools.subset "$font" --output-file="$font.sub" --layout-features='*' --drop-tables+=FFTM \
      --unicodes="U+0020-007E,U+00A0-00FF,U+2010-2027,U+2030-203A,U+20AC,U+2190-2193,$text" ||
      { echo "web-build: subsetting $font failed (package python3-fonttools)" >&2; exit 1; }
    mv "$font.sub" "$font"
  done
  find "$assets.new" \( -name '*.wav' -o -name '*.flac' \) -print0 | while IFS= read -r -d '' clip; do
    sox "$clip" -C 4 "${clip%.*}.ogg" || { echo "web-build: encoding $clip as Ogg Vorbis failed (package sox)" >&2; exit 1; }
    rm "$clip"
  done
  # The loading screen's title and bar in the game's display font, inlined into the page: only the
  # characters that screen shows.
  rm -f "$build/loading-font.otf"
  if [ -f assets/fonts/LeagueSpartan-ExtraBold.otf ]; then
    /usr/bin/python3 -m fontTools.subset assets/fonts/LeagueSpartan-ExtraBold.otf --output-file="$build/loading-font.otf" \
      --text="CASHFL\$0123456789./ MBSetingupRdyLoad…" --layout-features='kern' --drop-tables+=FFTM ||
      { echo "web-build: subsetting the loading screen's font failed (package python3-fonttools)" >&2; exit 1; }
  fi
  # The files the page fetches after the first frame, so they do not hold it up: the sounds (the
  # music alone is about 190 KB). The game's loads of them wait until the page has placed them.
  rm -rf "$assets-late.new"
  mkdir -p "$assets-late.new"
  if [ -d "$assets.new/sounds" ]; then mv "$assets.new/sounds" "$assets-late.new/sounds"; fi
  rm -rf "$assets" "$assets-late"
  mv "$assets.new" "$assets"
  mv "$assets-late.new" "$assets-late"
  echo "$key" >"$assets.stamp"
fi
# Warnings are errors where the desktop build makes them so (CASHFALL_WERROR, which CI sets) and
# under CI=true; CASHFALL_WEB_WERROR=ON|OFF overrides both. The 32-bit target shows narrowings the
# 64-bit desktop build cannot, so CI must build this one too.
werror=${CASHFALL_WEB_WERROR:-${CASHFALL_WERROR:-$([ "${CI:-}" = true ] && echo ON || echo OFF)}}
# CASHFALL_WEB_OPT picks the optimisation level (web/Web.cmake says which is the default, and why).
opt=()
[ -n "${CASHFALL_WEB_OPT:-}" ] && opt=(-DCASHFALL_WEB_OPT="$CASHFALL_WEB_OPT")
# CASHFALL_WEB_PROFILING=ON keeps the program's function names, for profiles (tests/web/trace-start.mjs).
opt+=(-DCASHFALL_WEB_PROFILING="${CASHFALL_WEB_PROFILING:-OFF}")
emcmake cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DCASHFALL_WEB_PREFIX="$prefix" "${opt[@]}" \
  -DCASHFALL_ASSET_DIR=/assets -DCASHFALL_WEB_ASSETS="$assets" -DCASHFALL_WERROR="$werror" >"$build/configure.log" 2>&1 ||
  { cat "$build/configure.log" >&2; echo "web-build: configuring failed" >&2; exit 1; }
cmake --build "$build" -j"$jobs" --target cashfall >&2

if [ ! -f "$build/icons/icon-512.png" ] || [ scripts/web-icons.py -nt "$build/icons/icon-512.png" ]; then
  mkdir -p "$build/icons"
  python3 scripts/web-icons.py "$build/icons"
fi
site=$build/site
rm -rf "$site.new"
node scripts/web-site.mjs "$build" web/shell "$build/icons" "$site.new" "$build/loading-font.otf" assets/fonts/LICENSE-LeagueSpartan.txt "$assets-late" >&2
rm -rf "$site"
mv "$site.new" "$site"
echo "$site"
