#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (in build-fuzz/) and runs each for SECONDS (default 4)
# on a corpus seeded from the shipped assets and real save records. Without clang it says so and
# does nothing. A crash stops the run with the target's report and exit status 1; the input that
# crashed is left in build-fuzz/crashes/.
#   scripts/fuzz.sh [SECONDS] [TARGET...]     e.g. scripts/fuzz.sh 600 fuzz_template
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-4}
shift || true
if ! command -v clang++ >/dev/null 2>&1; then
  echo "fuzz: clang++ not found; the fuzz targets are not built"
  exit 0
fi
build=${CASHFALL_FUZZ_BUILD_DIR:-build-fuzz}
CC=clang CXX=clang++ cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCASHFALL_FUZZ=ON >/dev/null
cmake --build "$build" --target fuzz_targets -j"$(nproc)"

seeds() {
  case "$1" in
    fuzz_save_record) echo tests/assets/autoplay/tray_saves/*.json tests/fuzz/seeds/save/* ;;
    fuzz_record_name) echo tests/fuzz/seeds/names/* ;;
    fuzz_input_script) echo tests/fuzz/seeds/scripts/* ;;
    fuzz_template) echo assets/scenes/*.json assets/levels/*.json assets/templates/*.json ;;
    fuzz_tuning) echo assets/PlayerData.json tests/assets/autoplay/TinyTuning.json ;;
    fuzz_cursor_setting) echo assets/CursorSetting.json ;;
  esac
}

targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(fuzz_save_record fuzz_record_name fuzz_input_script fuzz_template fuzz_tuning fuzz_cursor_setting)
mkdir -p "$build/crashes"
for t in "${targets[@]}"; do
  corpus="$build/corpus/$t"
  mkdir -p "$corpus"
  for seed in $(seeds "$t"); do cp "$seed" "$corpus/$(basename "$(dirname "$seed")")-$(basename "$seed")"; done
  echo "fuzz: $t for ${seconds}s"
  if ! "$build/tests/fuzz/$t" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=65536 \
      -print_final_stats=1 -artifact_prefix="$build/crashes/$t-" "$corpus" >"$build/$t.log" 2>&1; then
    tail -n 60 "$build/$t.log"
    echo "fuzz: $t failed; the input is in $build/crashes/"
    exit 1
  fi
  grep -E "stat::number_of_executed_units" "$build/$t.log" | sed "s/^/fuzz: $t /" || true
done
