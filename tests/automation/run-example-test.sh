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
data="$root/build/$kind/bin/example/AuOnSi-simulated.dat"
picture="$root/build/$kind/bin/example/AuOnSi-chart.png"
rm -f "$out" "$data" "$picture"
log="$work/run-example.out"
"$root/scripts/run-example" "$kind" | tee "$log"
grep -qE '^Fit\.Chi2 [0-9.eE+-]+$' "$log" || { echo "no chi-square printed" >&2; exit 1; }
[ -s "$out" ] || { echo "no saved document $out" >&2; exit 1; }
# The data file: its header, and one line per channel with a simulated column.
grep -q $'^\xEF\xBB\xBFChannel\tMean_Energy_(keV)\tExperimental\tSmoothed\tSimulated' "$data" ||
  { echo "no spectrum data in $data" >&2; exit 1; }
python3 - "$data" <<'PY' || { echo "no simulated spectrum in $data" >&2; exit 1; }
import sys
lines = open(sys.argv[1], encoding="utf-8-sig", newline="").read().split("\r\n")
rows = [l.split("\t") for l in lines[1:] if l]
assert len(rows) > 100 and all(r[0] == str(i) for i, r in enumerate(rows))
assert max(float(r[4]) for r in rows) > 0, "the simulated column is empty"
PY
# The picture: a PNG of the asked width.
python3 - "$picture" <<'PY' || { echo "no PNG picture of width 800: $picture" >&2; exit 1; }
import struct, sys
d = open(sys.argv[1], "rb").read()
assert d[:8] == b"\x89PNG\r\n\x1a\n" and d[12:16] == b"IHDR"
assert struct.unpack(">I", d[16:20])[0] == 800
PY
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
