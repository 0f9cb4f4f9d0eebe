#!/usr/bin/env bash
# The browser test as CTest runs it: builds the browser site (its libraries come from the cache
# that scripts/web-libs.sh fills once), installs the test's npm packages from the lockfile when
# they are missing or older than it, and runs the test in Node's test runner.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
repo=$(cd "$here/../.." && pwd)
site=$("$repo/scripts/web-build.sh" | tail -1)
if [ ! -f "$here/node_modules/.package-lock.json" ] || [ "$here/package-lock.json" -nt "$here/node_modules/.package-lock.json" ]; then
  (cd "$here" && npm ci --no-audit --no-fund --ignore-scripts --loglevel=error)
fi
export CASHFALL_WEB_SITE=$site
exec node --test --test-reporter=spec "$here/browser.test.mjs"
