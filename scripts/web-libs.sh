#!/usr/bin/env bash
# Builds the libraries Debian's Emscripten lacks from Debian's own source packages, of the same
# versions the desktop build links, into a cache folder outside the clone, once per version set:
#   ${CASHFALL_WEB_CACHE:-~/.cache/cashfall-web}/<key>/prefix
# Prints that prefix on its last line. Sources come through a private source list, so the
# machine's apt set-up is left as it is. Only the library parts the game uses are built.
set -euo pipefail
jobs=${CASHFALL_WEB_JOBS:-$(nproc)}
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}
# Every configure check runs emcc once: skip its per-run sanity check and any Python shim.
export EMCC_SKIP_SANITY_CHECK=1
[ -x /usr/bin/python3 ] && export EMSDK_PYTHON=/usr/bin/python3

# Source package of each desktop -dev package; the version is the one installed for the desktop.
# Sound: the browser's data file holds only Ogg Vorbis (scripts/web-build.sh re-encodes the rest),
# so the browser build decodes with libvorbisfile alone; the desktop's libsndfile, with its other
# formats and its FLAC, Opus and Vorbis encoders, would be dead weight in the download.
dev_packages="libsdl2-dev libsdl2-ttf-dev libfreetype-dev libbox2d-dev libbullet-dev libogg-dev libvorbis-dev"
versions=""
for dev in $dev_packages; do
  line=$(dpkg-query -W -f='${source:Package}=${source:Version}' "$dev" 2>/dev/null) ||
    { echo "web-libs: $dev is not installed (packages.txt lists it)" >&2; exit 1; }
  versions+="$line "
done
emcc_version=$(emcc --version 2>/dev/null | sed -n 1p) || { echo "web-libs: emcc not found (package emscripten)" >&2; exit 1; }
# Bump the recipe number whenever a library's build options below change.
recipe=3
key=$( { echo "$versions"; echo "$emcc_version"; echo "recipe $recipe"; } | sha256sum | cut -c1-16)
root=${CASHFALL_WEB_CACHE:-$HOME/.cache/cashfall-web}/$key
prefix=$root/prefix
if [ -f "$root/done" ]; then echo "$prefix"; exit 0; fi

mkdir -p "$root"
exec 9>"$root/.lock"
if ! flock -n 9; then
  # Another build (another clone, the browser test) is building this same library set: wait for
  # it rather than build it twice, and say so, since that can take many minutes.
  echo "web-libs: waiting for another build of the browser libraries to finish (it holds $root/.lock; its log: $root/build.log)" >&2
  waited=$(date +%s)
  flock 9
  echo "web-libs: the other build let go after $(( $(date +%s) - waited )) s" >&2
fi
if [ -f "$root/done" ]; then echo "$prefix"; exit 0; fi
mkdir -p "$root/src" "$root/build" "$prefix"
log=$root/build.log
: >"$log"
echo "web-libs: building browser libraries into $root (log: $log)" >&2
start=$(date +%s)

# A private deb-src list beside the cache: same mirror and key as the machine's deb entry.
apt_dir=$root/apt
mkdir -p "$apt_dir/sources.list.d" "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial"
uri=$(grep -rhs '^URIs:' /etc/apt/sources.list.d/debian.sources | head -1 | awk '{print $2}')
uri=${uri:-http://deb.debian.org/debian}
cat >"$apt_dir/sources.list.d/cashfall-src.sources" <<EOF
Types: deb-src
URIs: $uri
Suites: bookworm bookworm-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg

Types: deb-src
URIs: ${uri%/debian}/debian-security
Suites: bookworm-security
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
EOF
apt_opts=(-o Dir::Etc::SourceList=/dev/null -o "Dir::Etc::SourceParts=$apt_dir/sources.list.d"
          -o "Dir::State::Lists=$apt_dir/lists" -o "Dir::Cache=$apt_dir/cache" -o Debug::NoLocking=1)
apt-get "${apt_opts[@]}" -qq update >>"$log" 2>&1 || { echo "web-libs: apt-get update of the source list failed (see $log)" >&2; exit 1; }
cd "$root/src"
for pv in $versions; do
  pkg=${pv%%=*}
  [ -d "$pkg" ] && continue
  # The exact desktop version; where the mirror moved on, the newest of the same release.
  apt-get "${apt_opts[@]}" -qq source --download-only "$pv" >>"$log" 2>&1 ||
    apt-get "${apt_opts[@]}" -qq source --download-only "$pkg" >>"$log" 2>&1 ||
    { echo "web-libs: apt-get source $pkg failed (see $log)" >&2; exit 1; }
  dsc=$(ls -t "$pkg"_*.dsc | sed -n 1p)
  rm -rf "$pkg.part"
  dpkg-source --no-check -x "$dsc" "$pkg.part" >>"$log" 2>&1 ||
    { echo "web-libs: unpacking $dsc failed (see $log)" >&2; exit 1; }
  mv "$pkg.part" "$pkg"
done
echo "web-libs: sources ready after $(( $(date +%s) - start )) s" >&2

# Optimised through the Release flags only: configure checks build without them, which keeps their
# links quick and the binaries they inspect plain.
flags="-O2 -DNDEBUG"
common=(-DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_PREFIX_PATH="$prefix"
        -DCMAKE_FIND_ROOT_PATH="$prefix" -DBUILD_SHARED_LIBS=OFF -DCMAKE_C_FLAGS_RELEASE="$flags"
        -DCMAKE_CXX_FLAGS_RELEASE="$flags" -DCMAKE_POLICY_DEFAULT_CMP0077=NEW
        # Configure checks that run their test program do so in Node; without its fetch, this
        # Emscripten's output reads its .wasm from the file (Node 20's fetch refuses file paths).
        "-DCMAKE_CROSSCOMPILING_EMULATOR=$(command -v node);--no-experimental-fetch")
build() {  # build NAME SOURCE_DIR [cmake options...] -- [targets...]
  local name=$1 src=$2; shift 2
  local opts=() targets=()
  while [ $# -gt 0 ] && [ "$1" != "--" ]; do opts+=("$1"); shift; done
  [ $# -gt 0 ] && shift
  targets=("$@")
  [ -f "$root/build/$name.done" ] && return 0
  rm -rf "$root/build/$name"
  local t0; t0=$(date +%s)
  emcmake cmake -S "$src" -B "$root/build/$name" "${common[@]}" "${opts[@]}" >>"$log" 2>&1 ||
    { echo "web-libs: configuring $name failed (see $log)" >&2; exit 1; }
  if [ ${#targets[@]} -gt 0 ]; then
    cmake --build "$root/build/$name" -j"$jobs" --target "${targets[@]}" >>"$log" 2>&1 ||
      { echo "web-libs: building $name failed (see $log)" >&2; exit 1; }
  else
    cmake --build "$root/build/$name" -j"$jobs" >>"$log" 2>&1 &&
      cmake --install "$root/build/$name" >>"$log" 2>&1 ||
      { echo "web-libs: building $name failed (see $log)" >&2; exit 1; }
  fi
  echo "web-libs: $name $(( $(date +%s) - t0 )) s" >&2
  touch "$root/build/$name.done"
}

# SDL2: video, events and the GLES2 renderer on WebGL; sound goes through OpenAL, not SDL. Left
# out, as the page would download them and never run them: SDL's software renderer (the game
# draws through WebGL or says it cannot), YUV pixel formats and run-length-encoded blits, and the
# offscreen and dummy video drivers (the page has its own).
sdl_lean="-DSDL_VIDEO_RENDER_SW=0 -DSDL_HAVE_YUV=0 -DSDL_HAVE_RLE=0"
build sdl2 "$root/src/libsdl2" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL2_DISABLE_SDL2MAIN=ON \
  -DSDL_AUDIO=OFF -DSDL_JOYSTICK=OFF -DSDL_HAPTIC=OFF -DSDL_HIDAPI=OFF -DSDL_SENSOR=OFF -DSDL_POWER=OFF \
  -DSDL_LOCALE=OFF -DSDL_MISC=OFF -DSDL_THREADS=OFF -DSDL_PTHREADS=OFF -DSDL_OFFSCREEN=OFF -DSDL_DUMMYVIDEO=OFF \
  -DCMAKE_C_FLAGS_RELEASE="$flags $sdl_lean"
# FreeType with the parts the game's fonts use: TrueType (with its hinting, and the auto-hinter,
# which hints the symbols font: it has no hinting of its own) and CFF outlines, the smooth and
# the monochrome rasterisers. The other font formats' drivers (Type 1, CID, Type 42, PFR, Windows
# FNT, PCF, BDF), the SDF and SVG renderers, and the compressed-font, variation-font, colour-layer,
# embedded-bitmap and Mac resource support are left out: none of the game's fonts needs them.
ft_config=$root/src/freetype/include/freetype/config
printf 'FT_USE_MODULE( %s )\n' "FT_Module_Class, autofit_module_class" "FT_Driver_ClassRec, tt_driver_class" \
  "FT_Driver_ClassRec, cff_driver_class" "FT_Module_Class, psaux_module_class" "FT_Module_Class, psnames_module_class" \
  "FT_Module_Class, pshinter_module_class" "FT_Module_Class, sfnt_module_class" \
  "FT_Renderer_Class, ft_smooth_renderer_class" "FT_Renderer_Class, ft_raster1_renderer_class" >"$ft_config/ftmodule.h"
sed -i -E 's@^#define (FT_CONFIG_OPTION_USE_LZW|FT_CONFIG_OPTION_USE_ZLIB|FT_CONFIG_OPTION_MAC_FONTS|TT_CONFIG_OPTION_GX_VAR_SUPPORT|TT_CONFIG_OPTION_COLOR_LAYERS|TT_CONFIG_OPTION_EMBEDDED_BITMAPS|TT_CONFIG_OPTION_BDF)\b.*$@/* \1: left out of the browser build */@' "$ft_config/ftoption.h"
build freetype "$root/src/freetype" -DFT_DISABLE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON \
  -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON
build sdl2_ttf "$root/src/libsdl2-ttf" -DSDL2TTF_SAMPLES=OFF -DSDL2TTF_VENDORED=OFF -DSDL2TTF_HARFBUZZ=OFF \
  -DSDL2TTF_INSTALL=ON -DSDL2_DIR="$prefix/lib/cmake/SDL2"
build box2d "$root/src/box2d" -DBOX2D_BUILD_TESTBED=OFF -DBOX2D_BUILD_UNIT_TESTS=OFF -DBOX2D_BUILD_DOCS=OFF
build bullet "$root/src/bullet" -DBUILD_BULLET2_DEMOS=OFF -DBUILD_CPU_DEMOS=OFF -DBUILD_OPENGL3_DEMOS=OFF \
  -DBUILD_EXTRAS=OFF -DBUILD_BULLET3=OFF -DBUILD_UNIT_TESTS=OFF -DBUILD_PYBULLET=OFF -DUSE_GRAPHICAL_BENCHMARK=OFF \
  -DINSTALL_LIBS=ON -- BulletDynamics BulletCollision LinearMath
mkdir -p "$prefix/include/bullet" "$prefix/lib"
(cd "$root/src/bullet/src" && find . -name '*.h' -print0 | tar --null -cf - -T -) | tar -xf - -C "$prefix/include/bullet"
find "$root/build/bullet" \( -name 'libBulletDynamics.a' -o -name 'libBulletCollision.a' -o -name 'libLinearMath.a' \) -exec cp {} "$prefix/lib/" \;
build ogg "$root/src/libogg" -DINSTALL_DOCS=OFF -DBUILD_TESTING=OFF
build vorbis "$root/src/libvorbis" -DOGG_ROOT="$prefix"
# Header-only parts come from the desktop's own Debian packages.
mkdir -p "$prefix/include"
cp -r /usr/include/nlohmann "$prefix/include/"
cp -r /usr/include/stb "$prefix/include/"
cp -r /usr/include/CLI "$prefix/include/"
echo "$versions" >"$root/versions"
echo "web-libs: done in $(( $(date +%s) - start )) s" >&2
touch "$root/done"
echo "$prefix"
