#!/usr/bin/env bash
# ./run from another folder: the build happens in the repository, the game starts in the caller's
# folder with the caller's arguments untouched. A copy of the script runs in a scratch repository
# whose package check, cmake and game are stand-ins that write down where and how they ran.
# With a second argument, that built game also runs from a scratch folder: it finds its assets
# and writes its files relative to that folder.
set -euo pipefail
script=$1
game=${2:-}
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
repo="$scratch/repo with space"
caller="$scratch/caller"
mkdir -p "$repo/scripts" "$repo/build-release" "$scratch/bin" "$caller/sub"
cp "$script" "$repo/run"
cat > "$repo/scripts/ensure-packages.sh" <<'STUB'
#!/usr/bin/env bash
pwd > "$(dirname "$0")/../ensure.cwd"
STUB
cat > "$scratch/bin/cmake" <<'STUB'
#!/usr/bin/env bash
pwd >> "$CMAKE_LOG"
STUB
cat > "$repo/build-release/cashfall" <<'STUB'
#!/usr/bin/env bash
pwd > "$GAME_LOG"
printf '%s\n' "$@" >> "$GAME_LOG"
: > a.png
STUB
chmod +x "$repo/run" "$repo/scripts/ensure-packages.sh" "$scratch/bin/cmake" "$repo/build-release/cashfall"

cd "$caller"
out=$(PATH="$scratch/bin:$PATH" CMAKE_LOG="$scratch/cmake.log" GAME_LOG="$scratch/game.log" \
  "../repo with space/run" --screenshot a.png --save-dir sub --balance-dir "two words")
fail() { echo "FAIL: $*" >&2; exit 1; }
[ -z "$out" ] || fail "build output reached standard output: $out"
[ "$(cat "$repo/ensure.cwd")" = "$repo" ] || fail "package check ran in $(cat "$repo/ensure.cwd")"
while read -r dir; do [ "$dir" = "$repo" ] || fail "cmake ran in $dir"; done < "$scratch/cmake.log"
[ "$(wc -l < "$scratch/cmake.log")" -eq 2 ] || fail "expected a configure and a build"
expected=$(printf '%s\n' "$caller" --screenshot a.png --save-dir sub --balance-dir "two words")
[ "$(cat "$scratch/game.log")" = "$expected" ] || fail "game saw: $(cat "$scratch/game.log")"
[ -f "$caller/a.png" ] || fail "the screenshot did not land in the caller's folder"
[ ! -e "$repo/a.png" ] || fail "the screenshot landed in the repository"
if [ -n "$game" ]; then
  mkdir -p "$scratch/elsewhere" && cd "$scratch/elsewhere"
  SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=null "$game" --headless --frames 3 --screenshot shot.png --save-dir saves \
    --report report.json 2> game.err || fail "the game failed from another folder: $(cat game.err)"
  grep -q "demo scene" game.err && fail "the game did not find its scene: $(cat game.err)"
  [ -s shot.png ] && [ -s report.json ] && [ -f saves/Level.json ] || fail "files did not land in the caller's folder"
fi
echo "ok"
