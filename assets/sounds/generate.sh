#!/usr/bin/env bash
# Synthesises the game's sound clips with sox. Run from anywhere; writes next to this script.
# Effects are 16-bit mono WAV at 44.1 kHz, the level-complete jingle is FLAC and the music loop
# is Ogg Vorbis, so every format the game decodes is in use.
set -euo pipefail
out="$(cd "$(dirname "$0")" && pwd)"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
fmt=(-r 44100 -c 1 -b 16)
s() { sox -R -n "${fmt[@]}" "$@"; }

# A plucked chord of the notes given, `len` seconds long, mixed to mono.
chord() {
    local file="$1" len="$2"
    shift 2
    local parts=()
    for n in "$@"; do parts+=(pluck "$n"); done
    sox -R -n -r 44100 -c "$#" -b 16 "$tmp/c.wav" synth "$len" "${parts[@]}"
    sox -R "$tmp/c.wav" -c 1 "$file" remix "1-$#" vol 0.7
}

# Short effects.
s "$out/shoot.wav" synth 0.12 sine 900-300 fade 0 0.12 0.08 vol 0.5
s "$out/bumper_hit.wav" synth 0.09 pluck E5 fade 0 0.09 0.05 vol 0.7
s "$out/button.wav" synth 0.05 square 1200 fade 0 0.05 0.04 vol 0.3
s "$tmp/coin1.wav" synth 0.07 square B5 vol 0.3
s "$tmp/coin2.wav" synth 0.2 square E6 fade 0 0.2 0.18 vol 0.3
sox -R "$tmp/coin1.wav" "$tmp/coin2.wav" "$out/coin.wav"
s "$out/merge.wav" synth 0.35 sine 300-1200 fade 0 0.35 0.1 vol 0.6
for n in C5 E5 G5 C6; do s "$tmp/up_$n.wav" synth 0.1 pluck "$n" vol 0.7; done
sox -R "$tmp"/up_C5.wav "$tmp"/up_E5.wav "$tmp"/up_G5.wav "$tmp"/up_C6.wav "$out/upgrade.wav" fade 0 0 0.1
s "$tmp/un1.wav" synth 0.15 triangle G4 vol 0.6
s "$tmp/un2.wav" synth 0.25 triangle D5 fade 0 0.25 0.2 vol 0.6
sox -R "$tmp/un1.wav" "$tmp/un2.wav" "$out/unlock.wav"

# Level-complete jingle.
chord "$tmp/j1.wav" 0.2 C5 E5
chord "$tmp/j2.wav" 0.2 E5 G5
chord "$tmp/j3.wav" 0.2 G5 C6
chord "$tmp/j4.wav" 0.8 C5 E5 G5 C6
sox -R "$tmp"/j1.wav "$tmp"/j2.wav "$tmp"/j3.wav "$tmp"/j4.wav "$out/complete.flac" fade 0 0 0.4

# Music: four bars of C, Am, F, G at 120 beats per minute, a plucked chord on every beat over a
# soft bass note per bar; 8 seconds that loop without a seam.
bars=("C3 E4 G4 C5" "A2 E4 A4 C5" "F2 F4 A4 C5" "G2 D4 G4 B4")
files=()
i=0
for bar in "${bars[@]}"; do
    read -r bass n1 n2 n3 <<<"$bar"
    for beat in 1 2 3 4; do
        chord "$tmp/b${i}_${beat}.wav" 0.5 "$n1" "$n2" "$n3"
    done
    sox -R "$tmp/b${i}_1.wav" "$tmp/b${i}_2.wav" "$tmp/b${i}_3.wav" "$tmp/b${i}_4.wav" "$tmp/bar$i.wav"
    s "$tmp/bass$i.wav" synth 2 sine "$bass" fade 0.02 2 0.3 vol 0.35
    sox -R -m "$tmp/bar$i.wav" "$tmp/bass$i.wav" "$tmp/mix$i.wav"
    files+=("$tmp/mix$i.wav")
    i=$((i + 1))
done
sox -R "${files[@]}" -C 3 "$out/bgm_loop.ogg"
