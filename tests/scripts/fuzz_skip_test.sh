#!/usr/bin/env bash
# scripts/fuzz.sh without a compiler that can build libFuzzer targets: it reports a skip (77),
# and under CI=true it fails (1); it never passes what did not run.
set -uo pipefail
fuzz=$1
status=0
for ci in "" true; do
  want=77
  [ "$ci" = true ] && want=1
  out=$(CI=$ci CASHFALL_FUZZ_CXX=/nonexistent/clang++ "$fuzz" 1 2>&1)
  got=$?
  if [ "$got" != "$want" ]; then
    echo "CI='$ci': exit $got, expected $want: $out"
    status=1
  fi
  case "$out" in
    *"/nonexistent/clang++ not found"*) ;;
    *) echo "CI='$ci': the message does not name the missing compiler: $out"; status=1 ;;
  esac
done
exit "$status"
