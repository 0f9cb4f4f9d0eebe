#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (in build-fuzz/) and runs each for SECONDS (default 4)
# on a corpus seeded from the shipped assets and real save records. A crash stops the run with the
# target's report and exit status 1; the input that crashed is left in build-fuzz/crashes/.
# Without clang or its libFuzzer runtime nothing is fuzzed: it says so and exits 77 (skipped), or 1
# under CI=true, where fuzzing that did not run fails the run.
#   scripts/fuzz.sh [SECONDS] [TARGET...]     e.g. scripts/fuzz.sh 600 fuzz_template
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-4}
shift || true
skip() {
  if [ "${CI:-}" = true ]; then
    echo "fuzz: FAILED: $1; under CI=true fuzzing must run (install the packages of packages.txt)" >&2
    exit 1
  fi
  echo "fuzz: SKIPPED: $1" >&2
  exit 77
}
# CASHFALL_FUZZ_CXX names another clang++ (the script's own test names a missing one).
cxx=${CASHFALL_FUZZ_CXX:-clang++}
command -v "$cxx" >/dev/null 2>&1 || skip "$cxx not found (Debian package clang)"
probe=$(mktemp -d)
trap 'rm -rf "$probe"' EXIT
echo 'extern "C" int LLVMFuzzerTestOneInput(const unsigned char*, unsigned long) { return 0; }' >"$probe/p.cpp"
"$cxx" -fsanitize=fuzzer,address,undefined "$probe/p.cpp" -o "$probe/p" >/dev/null 2>&1 ||
  skip "$cxx cannot link a libFuzzer target (Debian package libclang-rt-dev)"
build=${CASHFALL_FUZZ_BUILD_DIR:-build-fuzz}
CC=clang CXX="$cxx" cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCASHFALL_FUZZ=ON >/dev/null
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
