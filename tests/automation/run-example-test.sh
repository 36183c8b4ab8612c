#!/usr/bin/env bash
# End-to-end run of scripts/run-example against a build:
#   run-example-test.sh <source folder> <build kind>
# with a runtime folder and settings of its own. The example must be
# simulated and saved, the chi-square printed, and no server or socket may
# remain afterwards.
set -euo pipefail
root=${1:?source folder}
kind=${2:?build kind}
work=$(mktemp -d /tmp/zre-XXXXXX)
trap 'rm -rf "$work"' EXIT
export XDG_RUNTIME_DIR="$work/run"
export ZORVIK_SETTINGS_DIR="$work/settings"
mkdir -m 0700 "$XDG_RUNTIME_DIR"
out="$root/build/$kind/bin/example/AuOnSi-simulated.xzvk"
rm -f "$out"
log="$work/run-example.out"
"$root/scripts/run-example" "$kind" | tee "$log"
grep -qE '^Fit\.Chi2 [0-9.eE+-]+$' "$log" || { echo "no chi-square printed" >&2; exit 1; }
[ -s "$out" ] || { echo "no saved document $out" >&2; exit 1; }
# The server ends at the last release; its socket goes with it.
for _ in $(seq 1 600); do
  if [ -z "$(ls -A "$XDG_RUNTIME_DIR/zorvik" 2>/dev/null)" ]; then
    echo "run-example test: passed"
    exit 0
  fi
  sleep 0.1
done
echo "a server socket remains: $(ls "$XDG_RUNTIME_DIR/zorvik")" >&2
exit 1
