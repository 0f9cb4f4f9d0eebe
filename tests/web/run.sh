#!/usr/bin/env bash
# The browser tests as CTest runs them: builds the browser site (its libraries come from the cache
# that scripts/web-libs.sh fills once), installs the tests' npm packages from the lockfile when
# they are missing or older than it, and runs every tests/web/*.test.mjs in Node's test runner,
# one file at a time (each drives its own Chromium, and the timing checks want the machine).
# A test that skips (no Chromium that starts, say) makes the run exit 77, which CTest reports as
# skipped; under CI=true a skip fails the run instead, so CI never passes what did not run.
# CASHFALL_LIGHTHOUSE=0 leaves out the Lighthouse audit (tests/web/lighthouse.test.mjs).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
repo=$(cd "$here/../.." && pwd)
site=$("$repo/scripts/web-build.sh" | tail -1)
if [ ! -f "$here/node_modules/.package-lock.json" ] || [ "$here/package-lock.json" -nt "$here/node_modules/.package-lock.json" ]; then
  (cd "$here" && npm ci --no-audit --no-fund --ignore-scripts --loglevel=error)
fi
export CASHFALL_WEB_SITE=$site
tap=$(mktemp)
trap 'rm -f "$tap"' EXIT
files=()
for f in "$here"/*.test.mjs; do
  [ "$(basename "$f")" = lighthouse.test.mjs ] && [ "${CASHFALL_LIGHTHOUSE:-1}" = 0 ] && continue
  files+=("$f")
done
status=0
node --test --test-concurrency=1 --test-reporter=spec --test-reporter-destination=stdout \
  --test-reporter=tap --test-reporter-destination="$tap" "${files[@]}" || status=$?
skipped=$(sed -n 's/^# skipped \([0-9]*\)$/\1/p' "$tap" | tail -1)
if [ "$status" -ne 0 ]; then exit "$status"; fi
if [ "${skipped:-0}" -gt 0 ]; then
  if [ "${CI:-}" = true ]; then
    echo "browser tests: $skipped skipped, which fails a CI run (CI=true): every browser test must run there" >&2
    exit 1
  fi
  echo "browser tests: $skipped skipped" >&2
  exit 77
fi
