#!/usr/bin/env bash
# A window start where no sound device can be opened: the audio libraries' own lines stay out of
# the game's output, and the game says once, as a warning, that it runs without sound. ALSA is
# given an empty configuration, so it finds no device on any machine.
set -uo pipefail
game=$1
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
: >"$dir/empty.conf"
SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy ALSOFT_DRIVERS=alsa ALSA_CONFIG_PATH="$dir/empty.conf" \
  "$game" --frames 90 --save-dir "$dir/saves" >"$dir/out" 2>&1
status=$?
fail=0
if [ "$status" != 0 ]; then echo "the game exited $status"; fail=1; fi
if grep -E "ALSA lib|AL lib" "$dir/out"; then echo "the audio libraries' lines reached the output"; fail=1; fi
warnings=$(grep -c "runs without sound" "$dir/out")
if [ "$warnings" != 1 ]; then echo "$warnings warnings that the game runs without sound, expected 1"; fail=1; fi
if [ "$fail" != 0 ]; then echo "--- output:"; cat "$dir/out"; fi
exit "$fail"
